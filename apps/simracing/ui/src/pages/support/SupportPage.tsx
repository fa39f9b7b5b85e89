import { ArrowRight } from 'lucide-react';
import { invoke } from '../../bridge';
import { ComponentsBackground, OutlineButton, PageSubTitle, PageTitle } from '../../components';
import { SUPPORT_ADDRESS } from './supportAddress';

/** Where to write to the maker; the mail link opens in the user's mail program. */
export function SupportPage() {
  const sendFeedback = () =>
    invoke('plugin:opener|open_url', { url: `mailto:${SUPPORT_ADDRESS}` }).catch((error: unknown) =>
      console.error('open_url:', error),
    );
  return (
    <div data-testid="SupportPage">
      <ComponentsBackground>
        <PageTitle>Support</PageTitle>
        <PageSubTitle>Feedback</PageSubTitle>
        <p className="font-plex">Please contact us in case of questions or problems.</p>
        <OutlineButton
          className="self-start"
          title="Send us Feedback"
          icon={<ArrowRight size={16} />}
          onClick={sendFeedback}
        />
      </ComponentsBackground>
    </div>
  );
}
