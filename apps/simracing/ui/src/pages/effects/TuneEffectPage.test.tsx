import { describe, expect, it } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import '../../logic/testing/jsdomGaps';
import { installFakeBridge } from '../../testing/installFake';
import { renderPage } from '../../logic/testing/renderPage';
import { splitEffects } from '../../logic/zones';
import type { ProfileV2, UiEffect } from '../../types';

const engine: UiEffect = {
  effectName: 'engine',
  activeZones: [
    { zoneName: 'backrestMiddleLeft', amplitude: 0.5 },
    { zoneName: 'seatFrontLeft', amplitude: 0.25 },
  ],
  relativeGain: 1,
  customizations: null,
};
const preset: ProfileV2 = {
  profileName: 'Night',
  version: 2,
  author: 'Ana',
  game: 'ACC',
  tags: [],
  isFavourite: false,
  effectSets: [engine],
};
const split = splitEffects(preset.effectSets);
const gain = { seat: 80, backrest: 60 };

async function openTuning(connected: boolean) {
  const fake = installFakeBridge();
  const view = renderPage('/effects/tune-effect/back/engine/', {
    profile: preset,
    state: { effectSets: split.backrestZones, effectsZoneModel: split, effectSetName: 'Night', gain },
  });
  await screen.findByText('Middle Left');
  if (connected) {
    await waitFor(() => expect(fake.listenerCount('is_connected')).toBeGreaterThan(0));
    act(() => fake.emit('is_connected', true));
  }
  return { fake, ...view };
}

function setCorner(heading: string, percent: number) {
  const corner = screen.getByText(heading).closest('section')!;
  fireEvent.doubleClick(within(corner).getByTestId('percent-value'));
  const field = within(corner).getByRole('textbox');
  fireEvent.change(field, { target: { value: String(percent) } });
  fireEvent.keyDown(field, { key: 'Enter' });
}

const cornerValue = (heading: string) =>
  within(screen.getByText(heading).closest('section')!).getByTestId('percent-value').textContent;

describe('tuning page', { timeout: 20_000 }, () => {
  it('shows the corners of the back view and the effect label', async () => {
    await openTuning(false);
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Engine');
    expect(cornerValue('Top Left')).toBe('50%');
    expect(cornerValue('Top Right')).toBe('0%');
  });

  it('writes a tuned 40 on "Middle Left" to backrestBottomLeft at Done, and 0 removes it', async () => {
    const { fake, router } = await openTuning(true);
    setCorner('Middle Left', 40);
    setCorner('Top Left', 0);
    expect(cornerValue('Middle Left')).toBe('40%');
    expect(fake.callsOf('load_current_effect')).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/effects/back/'));
    // Done sends the merged list; the effects page sends it again as it opens.
    const tuned = {
      effects: [
        { ...engine, activeZones: [{ zoneName: 'backrestBottomLeft', amplitude: 0.4 }, { zoneName: 'seatFrontLeft', amplitude: 0.25 }] },
      ],
      gain,
    };
    expect(fake.callsOf('load_current_effect')).toEqual([tuned, tuned]);
    expect(router.state.location.state).toMatchObject({ effectSetName: 'Night', gain });
  });

  it('keeps unsaved corners when switching effect, and "Reset" goes back to the active preset', async () => {
    const { router } = await openTuning(false);
    setCorner('Top Right', 70);
    fireEvent.click(screen.getByRole('combobox', { name: 'Choose Effect' }));
    fireEvent.click(await screen.findByRole('option', { name: 'ABS' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/effects/tune-effect/back/abs/'));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('ABS');
    setCorner('Top Left', 30);

    fireEvent.click(screen.getByRole('combobox', { name: 'Choose Effect' }));
    fireEvent.click(await screen.findByRole('option', { name: 'Engine' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/effects/tune-effect/back/engine/'));
    expect(cornerValue('Top Right')).toBe('70%');

    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(cornerValue('Top Right')).toBe('0%');
    expect(cornerValue('Top Left')).toBe('50%');
  });
});
