import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { installFakeBridge } from '../../testing/installFake';
import { renderPage } from '../../logic/testing/renderPage';

async function openTour(connected: boolean) {
  const fake = installFakeBridge();
  const view = renderPage('/on-boarding/');
  await screen.findByText('Start Tour');
  if (connected) {
    await waitFor(() => expect(fake.listenerCount('is_connected')).toBeGreaterThan(0));
    act(() => fake.emit('is_connected', true));
  }
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  return { fake, ...view };
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const card = () => screen.getByRole('dialog');

afterEach(() => {
  vi.useRealTimers();
});

describe('tour', { timeout: 20_000 }, () => {
  it('stays at step 1 without a seat, and a second click tests again', async () => {
    await openTour(false);
    fireEvent.click(screen.getByRole('button', { name: 'Test connection' }));
    await advance(1500);
    expect(screen.getByRole('button', { name: 'Not Connected' })).toBeEnabled();
    await advance(5000);
    expect(card()).toHaveTextContent('Start Tour');
    fireEvent.click(screen.getByRole('button', { name: 'Not Connected' }));
    await advance(500);
    expect(screen.getByRole('button', { name: 'Connecting' })).toBeDisabled();
  });

});
