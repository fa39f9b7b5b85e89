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
  it('tests the connection 500 ms after the click, shows "Connecting" for 1 s, and moves on 2 s after the test began', async () => {
    await openTour(true);
    fireEvent.click(screen.getByRole('button', { name: 'Test connection' }));
    await advance(499);
    expect(screen.getByRole('button', { name: 'Test connection' })).toBeEnabled();
    await advance(1);
    expect(screen.getByRole('button', { name: 'Connecting' })).toBeDisabled();
    await advance(999);
    expect(screen.getByRole('button', { name: 'Connecting' })).toBeDisabled();
    await advance(1);
    expect(screen.getByRole('button', { name: 'Connected' })).toBeEnabled();
    await advance(999);
    expect(card()).toHaveTextContent('1/5');
    await advance(1);
    expect(card()).toHaveTextContent('Profile Overview');
    expect(card()).toHaveTextContent('2/5');
  });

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

  it('walks the steps 500 ms after each click with their animations, and ends at home', async () => {
    const { router } = await openTour(true);
    fireEvent.click(screen.getByRole('button', { name: 'Test connection' }));
    await advance(2500);
    expect(card()).toHaveAttribute('data-animation', 'slideIn');
    expect(screen.getByTestId('tour-left-image')).toHaveAttribute('src', '/on-boarding/left-1.png');

    const steps: [string, string, string][] = [
      ['Next step', 'Tune Effects', 'fadeIn'],
      ['Next step', 'Profile Selection', 'fadeIn'],
      ['Next step', 'Live Updates', 'slideIn'],
      ['Previous step', 'Profile Selection', 'fadeIn'],
      ['Next step', 'Live Updates', 'slideIn'],
    ];
    for (const [button, title, animation] of steps) {
      fireEvent.click(screen.getByRole('button', { name: button }));
      await advance(499);
      expect(card()).not.toHaveTextContent(title);
      await advance(1);
      expect(card()).toHaveTextContent(title);
      expect(card()).toHaveAttribute('data-animation', animation);
    }
    expect(screen.getByTestId('tour-right-image')).toHaveAttribute('src', '/on-boarding/right-2.png');

    fireEvent.click(screen.getByRole('button', { name: 'End tour' }));
    await advance(500);
    vi.useRealTimers();
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
  });
});
