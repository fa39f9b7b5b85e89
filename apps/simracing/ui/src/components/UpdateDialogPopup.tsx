import { useEffect, useState } from 'react';
import * as Progress from '@radix-ui/react-progress';
import { invoke, listen } from '../bridge';
import { downloadedText, updatePercentage } from '../logic/updateProgress';
import { useAppUpdate } from '../stores/appUpdate';
import { ContainedButton, Spinner } from './buttons';
import { Modal } from './Modal';

export const FINISHING_MS = 5000;
/** A download that sends no event for this long is taken as stalled. */
export const STALL_MS = 60_000;

type DownloadEvent =
  | { event: 'Started'; data?: { contentLength?: number | null } }
  | { event: 'Progress'; data?: { chunkLength?: number } }
  | { event: 'Finished' };

type Phase = 'downloading' | 'finishing' | 'completed' | 'failed';

/**
 * The update dialog, open while the update store asks for it: downloads and installs the stored
 * update with a progress bar, turns to a spinner at 100 % (or once installed) for 5 s, then offers
 * only "RESTART". A download of unknown size shows its progress without a percentage. Only a real
 * failure (an error, or no news for a minute) shows an error, whose "CLOSE" gives the user the
 * page back; the dialog stays failed even if the download later ends.
 */
export function UpdateDialogPopup() {
  const { state, dispatch } = useAppUpdate();
  const open = state.showUpdatingProgress;
  const [phase, setPhase] = useState<Phase>('downloading');
  const [total, setTotal] = useState(0);
  const [downloaded, setDownloaded] = useState(0);
  const percent = updatePercentage(downloaded, total);
  const sizeKnown = total > 0;

  useEffect(() => {
    if (!open || !state.update) return;
    setPhase('downloading');
    setTotal(0);
    setDownloaded(0);
    let active = true;
    let stallTimer: ReturnType<typeof setTimeout> | undefined;
    const fail = (reason: unknown) => {
      console.error('update download failed:', reason);
      if (active) setPhase((current) => (current === 'completed' ? current : 'failed'));
    };
    const watch = () => {
      clearTimeout(stallTimer);
      stallTimer = setTimeout(() => fail('no progress'), STALL_MS);
    };
    const detach = listen<DownloadEvent>('updater://download', (payload) => {
      watch();
      switch (payload.event) {
        case 'Started':
          setTotal(payload.data?.contentLength ?? 0);
          break;
        case 'Progress':
          setDownloaded((count) => count + (payload.data?.chunkLength ?? 0));
          break;
        case 'Finished':
          console.log('update download finished');
          clearTimeout(stallTimer);
          break;
      }
    });
    watch();
    invoke('plugin:updater|download_and_install').then(
      () => {
        clearTimeout(stallTimer);
        // Installed: whatever the events said, the program only needs its restart now.
        if (active) setPhase((current) => (current === 'downloading' ? 'finishing' : current));
      },
      (reason: unknown) => {
        clearTimeout(stallTimer);
        fail(reason);
      },
    );
    return () => {
      active = false;
      clearTimeout(stallTimer);
      detach();
    };
  }, [open, state.update]);

  useEffect(() => {
    if (phase === 'downloading' && percent >= 100) setPhase('finishing');
  }, [phase, percent]);

  useEffect(() => {
    if (phase !== 'finishing') return;
    const timer = setTimeout(() => setPhase('completed'), FINISHING_MS);
    return () => clearTimeout(timer);
  }, [phase]);

  if (phase === 'failed') {
    return (
      <Modal
        open={open}
        title="Update failed"
        description="The update could not be downloaded. Please try again later."
      >
        <ContainedButton
          title="CLOSE"
          onClick={() => dispatch({ type: 'SHOW_UPDATING_PROGRESS', payload: false })}
        />
      </Modal>
    );
  }
  if (phase === 'completed') {
    return (
      <Modal
        open={open}
        title="Update Completed"
        description="Update is now complete, Please restart the application"
      >
        <ContainedButton
          title="RESTART"
          onClick={() =>
            invoke('plugin:process|restart').catch((error: unknown) => console.error('restart:', error))
          }
        />
      </Modal>
    );
  }
  return (
    <Modal
      open={open}
      title="Update in progress"
      description={
        <p>
          Please stay here while we are updating the application. Dont close{' '}
          <br />
          the application.
        </p>
      }
    >
      {phase === 'finishing' ? (
        <div className="flex justify-center py-2">
          <Spinner className="h-8 w-8" />
        </div>
      ) : sizeKnown ? (
        <div className="flex items-center gap-4">
          <Progress.Root
            value={percent}
            className="relative h-2.5 flex-1 overflow-hidden rounded-full bg-neutralColors-outerSpace"
          >
            <Progress.Indicator
              className="h-full bg-primaryDark-curiousBlue transition-transform"
              style={{ transform: `translateX(-${100 - percent}%)` }}
            />
          </Progress.Root>
          <span data-testid="update-percent" className="w-12 text-right font-bold tabular-nums">
            {percent}%
          </span>
        </div>
      ) : (
        <div className="flex items-center gap-4">
          <Progress.Root
            value={null}
            aria-label="Downloading"
            className="relative h-2.5 flex-1 overflow-hidden rounded-full bg-neutralColors-outerSpace"
          >
            <Progress.Indicator className="h-full w-full animate-pulse bg-primaryDark-curiousBlue" />
          </Progress.Root>
          <span data-testid="update-downloaded" className="text-right font-bold tabular-nums">
            {downloadedText(downloaded)}
          </span>
        </div>
      )}
    </Modal>
  );
}
