import { invoke } from './bridge';

/** Sends a usage event through the analytics plugin; a failure to send is only logged. */
export function trackEvent(event: string, props?: Record<string, string>): void {
  invoke('plugin:analytics|track_event', props ? { event, props } : { event }).catch(
    (error: unknown) => console.error('track_event:', error),
  );
}

function text(value: unknown): string {
  if (typeof value === 'string') return value;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

/** Reports unhandled promise rejections and uncaught script errors; the page goes on. */
export function registerUsageHooks(target: Window = window): void {
  target.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    const reason: unknown = event.reason;
    const message =
      reason instanceof Error ? reason.message : reason !== undefined ? text(reason) : text(event);
    trackEvent('promise_rejected', { message });
  });
  target.addEventListener('error', (event: ErrorEvent) => {
    trackEvent('js_error', { message: event.message ?? '' });
  });
}
