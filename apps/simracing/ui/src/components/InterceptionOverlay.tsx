import { useEffect, useState } from 'react';
import { invoke } from '../bridge';
import { channelFor, fetchNotice, type Notice } from '../logic/updateServer';
import { trackEvent } from '../usageEvents';
import { ContainedButton } from './buttons';
import { Markdown } from './Markdown';
import { Modal } from './Modal';

/** The usage-event properties of a failure: an error's message, stack and name, else its text. */
export function failureProps(error: unknown): Record<string, string> {
  if (error instanceof Error) {
    return { message: error.message ?? '', stack: error.stack ?? '', name: error.name ?? '' };
  }
  return { message: typeof error === 'string' ? error : JSON.stringify(error) ?? String(error) };
}

/**
 * The maker's start-up notice for this version and channel, shown as a modal. A skippable notice
 * closes with "CONTINUE"; one that is not can only end the program with "CLOSE".
 */
export function InterceptionOverlay() {
  const [notice, setNotice] = useState<Notice | null>(null);

  useEffect(() => {
    let alive = true;
    (async () => {
      const [version, configDir] = await Promise.all([
        invoke<string>('plugin:app|version'),
        invoke<string>('plugin:path|app_config_dir'),
      ]);
      const fetched = await fetchNotice(channelFor(configDir), version);
      if (!fetched || !alive) return;
      console.log('inter content', fetched);
      setNotice(fetched);
    })().catch((error: unknown) => {
      console.error('Failed interception', error);
      trackEvent('Failed interception', failureProps(error));
    });
    return () => {
      alive = false;
    };
  }, []);

  if (!notice) return null;
  return (
    <Modal open title="" wide>
      <Markdown>{notice.content}</Markdown>
      {notice.skippable ? (
        <ContainedButton title="CONTINUE" onClick={() => setNotice(null)} />
      ) : (
        <ContainedButton
          title="CLOSE"
          onClick={() =>
            invoke('plugin:window|close').catch((error: unknown) => console.error('close:', error))
          }
        />
      )}
    </Modal>
  );
}
