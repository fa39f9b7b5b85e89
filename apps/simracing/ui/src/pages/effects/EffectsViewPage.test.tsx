import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import '../../logic/testing/jsdomGaps';
import { installFakeBridge } from '../../testing/installFake';
import { renderPage } from '../../logic/testing/renderPage';
import { expectRefusedSave } from '../../logic/testing/expectRefusedSave';
import type { ProfileV2 } from '../../types';
import { SAVE_APPLY_DELAY_MS } from './EffectsViewPage';

const preset: ProfileV2 = {
  profileName: 'Night',
  version: 2,
  author: 'Ana',
  game: 'ACC',
  tags: [],
  isFavourite: false,
  effectSets: [
    {
      effectName: 'abs',
      activeZones: [
        { zoneName: 'seatFrontLeft', amplitude: 1 },
        { zoneName: 'backrestMiddleLeft', amplitude: 0.3 },
      ],
      relativeGain: 1,
      customizations: null,
    },
  ],
};
const state = { effectSetName: 'Night', gain: { seat: 80, backrest: 60 } };

async function openSeatView(connected: boolean) {
  const fake = installFakeBridge();
  const view = renderPage('/effects/seat/', { state, profile: preset });
  await screen.findByText('Turn effects on/off');
  if (connected) {
    await waitFor(() => expect(fake.listenerCount('is_connected')).toBeGreaterThan(0));
    act(() => fake.emit('is_connected', true));
  }
  return { fake, ...view };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('effects page', { timeout: 20_000 }, () => {
  it('loads the active preset when the seat connects, and sends every switch', async () => {
    const { fake } = await openSeatView(true);
    await waitFor(() =>
      expect(fake.callsOf('load_current_effect')).toEqual([{ effects: preset.effectSets, gain: state.gain }]),
    );
    expect(screen.getByRole('switch', { name: 'ABS' })).toBeChecked();
    expect(screen.getByRole('switch', { name: 'Engine' })).not.toBeChecked();

    fireEvent.click(screen.getByRole('switch', { name: 'Engine' }));
    const engineOn = {
      effectName: 'engine',
      activeZones: [
        { zoneName: 'seatFrontLeft', amplitude: 0.5 },
        { zoneName: 'seatFrontRight', amplitude: 0.5 },
      ],
      customizations: null,
      relativeGain: 1,
    };
    expect(fake.callsOf('load_current_effect')[1]).toEqual({
      effects: [
        { ...preset.effectSets[0], activeZones: [{ zoneName: 'backrestMiddleLeft', amplitude: 0.3 }, { zoneName: 'seatFrontLeft', amplitude: 1 }] },
        engineOn,
      ],
      gain: state.gain,
    });
    expect(within(screen.getByTestId('effect-engine')).getByRole('button', { name: 'Tune' })).toBeInTheDocument();

    // Off keeps both zones at 0, so the switch shows off.
    fireEvent.click(screen.getByRole('switch', { name: 'Engine' }));
    expect(screen.getByRole('switch', { name: 'Engine' })).not.toBeChecked();
    const last = fake.callsOf('load_current_effect').at(-1) as { effects: unknown[] };
    expect(last.effects[1]).toEqual({
      ...engineOn,
      activeZones: engineOn.activeZones.map((zone) => ({ ...zone, amplitude: 0 })),
    });
  });

  it('sends nothing while the seat is not connected', async () => {
    const { fake } = await openSeatView(false);
    fireEvent.click(screen.getByRole('switch', { name: 'Engine' }));
    expect(fake.callsOf('load_current_effect')).toEqual([]);
  });

  it('saves the preset at once and applies the effect set 1000 ms later, then goes home', async () => {
    const { fake, router } = await openSeatView(false);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    fireEvent.click(screen.getByRole('switch', { name: 'ABS' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));

    expect(screen.getByRole('button', { name: 'Saving' })).toBeDisabled();
    const saved = fake.callsOf('update_profile');
    expect(saved).toHaveLength(1);
    expect((saved[0].profile as ProfileV2).effectSets).toEqual([
      {
        ...preset.effectSets[0],
        activeZones: [
          { zoneName: 'backrestMiddleLeft', amplitude: 0.3 },
          { zoneName: 'seatFrontLeft', amplitude: 0 },
        ],
      },
    ]);
    expect(saved[0].profile).toMatchObject({ profileName: 'Night', author: 'Ana', game: 'ACC' });

    await act(() => vi.advanceTimersByTimeAsync(SAVE_APPLY_DELAY_MS - 1));
    expect(fake.callsOf('set_current_effect_set')).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(fake.callsOf('set_current_effect_set')).toEqual([state]);
    vi.useRealTimers();
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
  });

  it('stays with a card saying why when the preset cannot be written, and applies nothing', async () => {
    const { fake, router } = await openSeatView(true);
    const reason = 'Please check the title you have entered';
    fake.reject('update_profile', reason);
    await expectRefusedSave(router, '/effects/seat/', reason);
    expect(screen.getByRole('button', { name: 'Save' })).toBeEnabled();
    await new Promise((resolve) => setTimeout(resolve, SAVE_APPLY_DELAY_MS + 200));
    expect(fake.callsOf('set_current_effect_set')).toEqual([]);
    expect(router.state.location.pathname).toBe('/effects/seat/');

    // A later save that succeeds takes the card away and goes home.
    fake.answer('update_profile', null);
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(screen.queryByText('Save failed')).toBeNull();
    await waitFor(() => expect(router.state.location.pathname).toBe('/'), { timeout: 3000 });
  });

  it('goes home once the preset is written even when applying the set fails', async () => {
    const { fake, router } = await openSeatView(false);
    fake.reject('set_current_effect_set', 'Seat not ready');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/'), { timeout: 3000 });
    expect(error).toHaveBeenCalledWith('set_current_effect_set:', 'Seat not ready');
    expect(fake.callsOf('update_profile')).toHaveLength(1);
  });

  it('sends the gains as whole percentages within 0..100, whatever the navigation state holds', async () => {
    const fake = installFakeBridge();
    const { router } = renderPage('/effects/seat/', {
      state: { effectSetName: 'Night', gain: { seat: 80.6, backrest: 140 } },
      profile: preset,
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Save' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/'), { timeout: 3000 });
    expect(fake.callsOf('set_current_effect_set')).toEqual([{ effectSetName: 'Night', gain: { seat: 81, backrest: 100 } }]);
  });

  it('asks before leaving without saving; "Cancel" stays, "Yes" goes home', async () => {
    const { fake, router } = await openSeatView(false);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByText('Warning!')).toBeInTheDocument();
    expect(screen.getByText('Are you sure you want to leave without saving?')).toBeInTheDocument();
    fireEvent.click(within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByText('Warning!')).not.toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getByRole('button', { name: 'Yes' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
    expect(fake.callsOf('set_current_effect_set')).toEqual([]);
  });

  it('re-applies the stored set when leaving while the seat is connected', async () => {
    const { fake, router } = await openSeatView(true);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getByRole('button', { name: 'Yes' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
    expect(fake.callsOf('set_current_effect_set')).toEqual([state]);
  });

  it('opens the other view with the same state, and the tuning page with the view list', async () => {
    const { router } = await openSeatView(false);
    fireEvent.mouseDown(screen.getByRole('tab', { name: 'Back' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/effects/back/'));
    expect(router.state.location.state).toMatchObject(state);
    expect(screen.getByRole('switch', { name: 'ABS' })).toBeChecked();

    fireEvent.click(screen.getByRole('button', { name: 'Tune' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/effects/tune-effect/back/abs/'));
    expect(router.state.location.state).toMatchObject({
      ...state,
      effectSets: [{ ...preset.effectSets[0], activeZones: [{ zoneName: 'backrestMiddleLeft', amplitude: 0.3 }] }],
    });
  });
});
