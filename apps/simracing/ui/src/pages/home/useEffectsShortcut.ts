import { useEffect } from 'react';
import { invoke, listen } from '../../bridge';

export const EFFECTS_SHORTCUT = 'CommandOrControl+Shift+E';

interface ShortcutEvent {
  shortcut: string;
  state: 'Pressed' | 'Released';
}

/**
 * While the home page is open, the global shortcut pauses and plays the effects by turns: the
 * first press pauses, the next plays, and so on; releases do nothing. Each visit starts the turns
 * anew. Leaving the page unregisters every global shortcut.
 */
export function useEffectsShortcut() {
  useEffect(() => {
    let registered = false;
    let paused = false;
    const detach = listen<ShortcutEvent>('global-shortcut://event', (event) => {
      if (!registered || event.state !== 'Pressed') return;
      paused = !paused;
      if (paused) {
        invoke('pause_effects').then(
          () => console.log('paused'),
          (error: unknown) => console.error('pause_effects:', error),
        );
      } else {
        invoke('play_effects').then(
          () => console.log('playing'),
          (error: unknown) => console.error('play_effects:', error),
        );
      }
    });
    (async () => {
      const already = await invoke<boolean>('plugin:global-shortcut|is_registered', {
        shortcut: EFFECTS_SHORTCUT,
      });
      if (already) return;
      await invoke('plugin:global-shortcut|register', { shortcut: EFFECTS_SHORTCUT });
      registered = true;
    })().catch((error: unknown) => console.error('Global Shortcut registration error: ', error));
    return () => {
      detach();
      invoke('plugin:global-shortcut|unregister_all').catch((error: unknown) =>
        console.error('unregister_all:', error),
      );
    };
  }, []);
}
