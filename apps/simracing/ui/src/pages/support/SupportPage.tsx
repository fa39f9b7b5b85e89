import { useState } from 'react';
import { ArrowRight } from 'lucide-react';
import { invoke, rejectionText } from '../../bridge';
import {
  BesidePanel,
  ComponentsBackground,
  OutlineButton,
  PageSubTitle,
  PageTitle,
  RedPopup,
} from '../../components';
import { MAIL_FAILED_TITLE, mailFailedDescription } from './mailFailure';
import { SUPPORT_ADDRESS } from './supportAddress';

/**
 * Where to write to the maker; the mail link opens in the user's mail program. When none opens, a
 * card beside the button says why.
 */
export function SupportPage() {
  // Why the last attempt opened no mail program; null while there is nothing to say.
  const [failure, setFailure] = useState<string | null>(null);
  const sendFeedback = () => {
    setFailure(null);
    invoke('plugin:opener|open_url', { url: `mailto:${SUPPORT_ADDRESS}` }).catch((error: unknown) => {
      console.error('open_url:', error);
      setFailure(rejectionText(error));
    });
  };
  return (
    <div data-testid="SupportPage">
      <ComponentsBackground>
        <PageTitle>Support</PageTitle>
        <PageSubTitle>Feedback</PageSubTitle>
        <p className="font-plex">Please contact us in case of questions or problems.</p>
        {/* The card stands beside the panel, level with the button. */}
        <div className="relative flex flex-col">
          <OutlineButton
            className="self-start"
            title="Send us Feedback"
            icon={<ArrowRight size={16} />}
            onClick={sendFeedback}
          />
          {failure !== null && (
            <BesidePanel>
              <RedPopup
                title={MAIL_FAILED_TITLE}
                description={mailFailedDescription(failure)}
                showButtons={false}
                onClose={() => setFailure(null)}
              />
            </BesidePanel>
          )}
        </div>
      </ComponentsBackground>
    </div>
  );
}
