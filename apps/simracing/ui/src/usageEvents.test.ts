import { describe, expect, it } from 'vitest';
import { registerUsageHooks } from './usageEvents';
import { installFakeBridge } from './testing/installFake';

describe('usage hooks', () => {
  it.each([
    ['an Error', new Error('boom'), 'boom'],
    ['a text', 'plain reason', 'plain reason'],
    ['a JSON rejection from the shell', null, 'null'],
  ])('report an unhandled rejection with %s', (_name, reason, message) => {
    const fake = installFakeBridge();
    const target = new EventTarget() as unknown as Window;
    registerUsageHooks(target);
    const event = new Event('unhandledrejection') as PromiseRejectionEvent;
    Object.defineProperty(event, 'reason', { value: reason });
    target.dispatchEvent(event);
    expect(fake.callsOf('plugin:analytics|track_event')).toEqual([
      { event: 'promise_rejected', props: { message } },
    ]);
  });

  it('report an uncaught script error with its message', () => {
    const fake = installFakeBridge();
    const target = new EventTarget() as unknown as Window;
    registerUsageHooks(target);
    target.dispatchEvent(new ErrorEvent('error', { message: 'x is not a function' }));
    expect(fake.callsOf('plugin:analytics|track_event')).toEqual([
      { event: 'js_error', props: { message: 'x is not a function' } },
    ]);
  });
});
