// The front end's only door to the program. The shell injects `window.__DREVANE__` before the
// page loads; tests install a scriptable fake in its place (src/testing/fakeBridge.ts).

export interface DrevaneBridge {
  /** Resolves with the command's JSON answer; rejects with a JSON string or null. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Resolves with the listener's id, to be handed to `unlisten`. */
  listen(event: string, handler: (payload: unknown) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  config: { updateServer: string };
}

declare global {
  interface Window {
    __DREVANE__?: DrevaneBridge;
  }
}

function bridge(): DrevaneBridge {
  const found = window.__DREVANE__;
  if (!found) {
    throw new Error('The program bridge is missing: the page runs outside the program');
  }
  return found;
}

export function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  try {
    return bridge().invoke(command, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

/**
 * Attaches `handler` to `event` and returns the function that detaches it. Detaching is safe at
 * any time: when it runs before the shell has answered with the listener's id, the listener is
 * removed as soon as that id arrives, and the handler is never called in between.
 */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  let detached = false;
  let id: number | undefined;
  bridge()
    .listen(event, (payload) => {
      if (!detached) handler(payload as T);
    })
    .then((answered) => {
      id = answered;
      if (detached) return bridge().unlisten(event, answered);
    })
    .catch((error: unknown) => console.error(`listen ${event}:`, error));
  return () => {
    if (detached) return;
    detached = true;
    if (id === undefined) return; // removed when the id arrives
    bridge()
      .unlisten(event, id)
      .catch((error: unknown) => console.error(`unlisten ${event}:`, error));
  };
}

/** Base address of the maker's update server; "" when none is configured. */
export function updateServer(): string {
  return window.__DREVANE__?.config.updateServer ?? '';
}

/**
 * The text of a rejected command: the program rejects with its message as a string (or null);
 * a failure inside the page is an Error. "" when there is no text.
 */
export function rejectionText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return '';
}
