import { useEffect } from 'react';
import { invoke } from '../../bridge';
import { isAutoUpdateOn } from '../../storage';
import { useAppUpdate } from '../../stores/appUpdate';
import type { UpdateInfo } from '../../types';
import { trackEvent } from '../../usageEvents';

/**
 * Asks the updater for a newer release on each visit of the home page. With auto-update on and a
 * release available, the update dialog opens at once. A failed check is reported as a usage
 * event and leaves the update facts as they were.
 */
export function useUpdateCheck() {
  const { dispatch } = useAppUpdate();
  useEffect(() => {
    let alive = true;
    const auto = isAutoUpdateOn();
    dispatch({ type: 'IS_AUTO_UPDATE_CHECKED', payload: auto });
    invoke<UpdateInfo | null>('plugin:updater|check').then(
      (update) => {
        if (!alive) return;
        dispatch({ type: 'CHECK_UPDATE', payload: update ?? null });
        if (auto && update) dispatch({ type: 'SHOW_UPDATING_PROGRESS', payload: true });
      },
      (error: unknown) => {
        console.error('update check failed:', error);
        const message =
          error instanceof Error ? error.message : typeof error === 'string' ? error : String(error);
        trackEvent('promise_rejected', { message });
      },
    );
    return () => {
      alive = false;
    };
  }, [dispatch]);
}
