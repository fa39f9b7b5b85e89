import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { GameIDProvider, useGameId, GAME_POLL_MS } from '../stores/gameId';
import { installFakeBridge } from '../testing/installFake';
import { renderApp } from '../testing/renderApp';
import { RECONNECTING_MS } from './ManageConnection';
import { RELEASE_AFTER_MS, RESTART_BEFORE_END_S } from './Background';
import { SHOW_ONBOARDING } from '../storage';
import type { ProfileV2 } from '../types';

const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

/** Lets the router and the page settle under fake timers until `find` finds something. */
async function settle<T>(find: () => T | null): Promise<T> {
  for (let i = 0; i < 100; i++) {
    const found = find();
    if (found) return found;
    await advance(10);
  }
  throw new Error('never appeared');
}
const home = () => settle(() => screen.queryByText('General Setup'));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
});
afterEach(() => {
  vi.useRealTimers();
});

function GameProbe() {
  const { gameId, showPopup, setShowPopup } = useGameId();
  return (
    <button type="button" onClick={() => setShowPopup(false)}>
      {`${gameId ?? 'none'} ${showPopup ? 'popup' : 'quiet'}`}
    </button>
  );
}

describe('game poll', () => {
  it('asks every 5 s and raises the notice for each new game, withdrawing it with no game', async () => {
    const fake = installFakeBridge();
    const answers: (string | null)[] = ['AC', 'AC', 'AC', 'ACC', null, 'ACC'];
    fake.answer('get_game_id', () => {
      const next = answers.shift();
      return next === null ? Promise.reject(JSON.stringify('no game')) : next;
    });
    render(
      <GameIDProvider>
        <GameProbe />
      </GameIDProvider>,
    );
    const probe = () => screen.getByRole('button').textContent;

    await advance(GAME_POLL_MS - 1);
    expect(fake.callsOf('get_game_id')).toHaveLength(0);
    await advance(1);
    expect(probe()).toBe('AC popup');
    await advance(GAME_POLL_MS);
    expect(probe()).toBe('AC popup');
    fireEvent.click(screen.getByRole('button')); // the user closes the notice
    await advance(GAME_POLL_MS);
    expect(probe()).toBe('AC quiet'); // same game: no new notice
    await advance(GAME_POLL_MS);
    expect(probe()).toBe('ACC popup');
    await advance(GAME_POLL_MS);
    expect(probe()).toBe('ACC quiet');
    await advance(GAME_POLL_MS);
    expect(probe()).toBe('ACC quiet'); // the stored game is still ACC
    expect(fake.callsOf('get_game_id')).toHaveLength(6);
  });

  it('never overlaps: the next call waits 5 s after the previous one ended', async () => {
    const fake = installFakeBridge();
    fake.answer('get_game_id', () => new Promise((resolve) => setTimeout(() => resolve('AC'), 12_000)));
    render(
      <GameIDProvider>
        <GameProbe />
      </GameIDProvider>,
    );
    await advance(GAME_POLL_MS + 12_000 + GAME_POLL_MS - 1);
    expect(fake.callsOf('get_game_id')).toHaveLength(1);
    await advance(1);
    expect(fake.callsOf('get_game_id')).toHaveLength(2);
  });
});

describe('connection badge', () => {
  it('shows "Reconnecting ..." for 5 s after a click while not connected, and follows is_connected', async () => {
    localStorage.setItem(SHOW_ONBOARDING, 'false');
    const fake = installFakeBridge();
    renderApp('/support/');
    const badge = await settle(() => screen.queryByTestId('connection-badge'));
    expect(badge).toHaveTextContent('No Connection');
    fireEvent.click(screen.getByRole('button', { name: 'Reconnect' }));
    expect(badge).toHaveTextContent('Reconnecting ...');
    await advance(RECONNECTING_MS - 1);
    expect(badge).toHaveTextContent('Reconnecting ...');
    await advance(1);
    expect(badge).toHaveTextContent('No Connection');
    expect(fake.calls.map((c) => c.command)).not.toContain('connect');

    // Connected, the badge offers nothing to press: no control is named "Reconnect" then.
    await act(async () => fake.emit('is_connected', true));
    expect(badge).toHaveTextContent('Seat Connected');
    expect(screen.queryByRole('button', { name: 'Reconnect' })).toBeNull();
    expect(badge.querySelector('button')).toBeNull();
    await act(async () => fake.emit('is_connected', false));
    expect(badge).toHaveTextContent('No Connection');
    expect(screen.getByRole('button', { name: 'Reconnect' })).toBeEnabled();
  });

  it('shows the red unplugged icon after an unplug even when the pointer was over it as the seat connected', async () => {
    localStorage.setItem(SHOW_ONBOARDING, 'false');
    const fake = installFakeBridge();
    renderApp('/support/');
    const badge = await settle(() => screen.queryByTestId('connection-badge'));
    const icon = () => badge.querySelector('[data-icon]')?.getAttribute('data-icon');
    expect(icon()).toBe('glow');
    fireEvent.mouseEnter(screen.getByRole('button', { name: 'Reconnect' }));
    expect(icon()).toBe('hover');
    // The button goes while the pointer is over it: it never sees the pointer leave.
    await act(async () => fake.emit('is_connected', true));
    expect(icon()).toBe('connected');
    await act(async () => fake.emit('is_connected', false));
    expect(icon()).toBe('glow');
  });

  it('is hidden on the first step of the tour', async () => {
    installFakeBridge();
    renderApp('/');
    await settle(() => screen.queryByRole('button', { name: 'Menu' }));
    expect(screen.queryByTestId('connection-badge')).toBeNull();
  });
});

describe('tour video', () => {
  it('is played and looped by the page with a new element each round, never by a seek, each player given back', async () => {
    installFakeBridge();
    // jsdom fetches no files, makes no blob: addresses and plays no media.
    vi.stubGlobal('fetch', vi.fn(async () => ({ ok: true, blob: async () => new Blob(['video']) })));
    const { createObjectURL, revokeObjectURL } = URL;
    URL.createObjectURL = () => 'blob:tour';
    URL.revokeObjectURL = () => {};
    const play = vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue();
    const unloaded: HTMLMediaElement[] = [];
    const load = vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(function (this: HTMLMediaElement) {
      if (!this.hasAttribute('src')) unloaded.push(this);
    });
    const { unmount } = renderApp('/');
    let shown = true;
    try {
      const first = await settle(() => screen.queryByTestId('background-video') as HTMLVideoElement | null);
      expect(first).not.toHaveAttribute('loop');
      play.mockClear();
      fireEvent.canPlay(first);
      expect(play).toHaveBeenCalledTimes(1);

      let time = 4 - RESTART_BEFORE_END_S - 0.1;
      Object.defineProperty(first, 'duration', { value: 4 });
      Object.defineProperty(first, 'currentTime', { get: () => time, set: () => expect.fail('sought') });
      fireEvent.timeUpdate(first);
      expect(screen.getByTestId('background-video')).toBe(first);
      time = 4 - RESTART_BEFORE_END_S + 0.1;
      fireEvent.timeUpdate(first);
      const second = screen.getByTestId('background-video');
      expect(second).not.toBe(first);
      expect(second).toHaveAttribute('src', 'blob:tour');
      // Given back once the web view has paused it, not while it may still play.
      await advance(RELEASE_AFTER_MS - 10);
      expect(unloaded).toEqual([]);
      await advance(10);
      expect(unloaded).toEqual([first]);
      fireEvent.ended(second);
      const third = screen.getByTestId('background-video');
      expect(third).not.toBe(second);
      await advance(RELEASE_AFTER_MS);
      expect(unloaded).toEqual([first, second]);
      // Leaving the tour lets the last one go too.
      unmount();
      shown = false;
      await advance(RELEASE_AFTER_MS);
      expect(unloaded).toEqual([first, second, third]);
    } finally {
      if (shown) unmount();
      play.mockRestore();
      load.mockRestore();
      Object.assign(URL, { createObjectURL, revokeObjectURL });
      vi.unstubAllGlobals();
    }
  });
});

const preset = (profileName: string): ProfileV2 => ({
  profileName,
  version: 2,
  author: 'Ola',
  game: 'AC',
  tags: [],
  isFavourite: false,
  effectSets: [],
});

describe('home page', () => {
  beforeEach(() => localStorage.setItem(SHOW_ONBOARDING, 'false'));

  it('pauses and plays the effects by turns on each press of the shortcut, and lets it go on leaving', async () => {
    const fake = installFakeBridge();
    const { router } = renderApp('/');
    await home();
    await advance(0);
    expect(fake.callsOf('plugin:global-shortcut|register')).toEqual([{ shortcut: 'CommandOrControl+Shift+E' }]);
    const press = (state: string) =>
      act(async () => fake.emit('global-shortcut://event', { shortcut: 'CommandOrControl+Shift+E', state }));
    await press('Pressed');
    await press('Released');
    await press('Pressed');
    await press('Pressed');
    expect(fake.calls.map((c) => c.command).filter((c) => c.endsWith('_effects'))).toEqual([
      'pause_effects',
      'play_effects',
      'pause_effects',
    ]);

    await act(() => router.navigate({ to: '/support/' }));
    expect(fake.callsOf('plugin:global-shortcut|unregister_all')).toHaveLength(1);
    expect(fake.listenerCount('global-shortcut://event')).toBe(0);
    expect(fake.listenerCount('download_profile')).toBe(0);

    // A new visit starts the turns anew: the first press pauses again.
    await act(() => router.navigate({ to: '/' }));
    await home();
    await advance(0);
    await press('Pressed');
    expect(fake.calls.map((c) => c.command).filter((c) => c.endsWith('_effects')).at(-1)).toBe('pause_effects');
  });

  it('logs a registration failure and goes on', async () => {
    const fake = installFakeBridge();
    fake.reject('plugin:global-shortcut|register', JSON.stringify('taken'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    renderApp('/');
    await home();
    await advance(0);
    expect(error).toHaveBeenCalledWith('Global Shortcut registration error: ', JSON.stringify('taken'));
  });

  it('reports a failed update check as a usage event', async () => {
    const fake = installFakeBridge();
    fake.reject('plugin:updater|check', JSON.stringify('manifest unreachable'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    renderApp('/');
    await home();
    await advance(0);
    expect(fake.callsOf('plugin:analytics|track_event')).toContainEqual({
      event: 'promise_rejected',
      props: { message: JSON.stringify('manifest unreachable') },
    });
  });

  it('shows the game notice 500 ms after a game starts, with "Show me!" only for Custom', async () => {
    const fake = installFakeBridge();
    fake.answer('get_game_id', 'ACC');
    renderApp('/');
    await home();
    await advance(GAME_POLL_MS - 500);
    await settle(() => (fake.callsOf('get_game_id').length > 0 ? true : null));
    await advance(480);
    expect(screen.queryByText('Assetto Corsa Competizione is running!')).toBeNull();
    await advance(30);
    expect(screen.getByText('Assetto Corsa Competizione is running!')).toBeInTheDocument();
    expect(screen.getByText('Go to the actuator tuning to adjust the haptics to your likings.')).toBeInTheDocument();
    expect(screen.queryByText('Show me!')).toBeNull();
  });

  it('"Custom" with nothing stored and no presets saves the immersive set', async () => {
    const fake = installFakeBridge();
    fake.answer('load_effect_settings', { effectSetName: 'X', gain: { seat: 30, backrest: 20 } });
    renderApp('/');
    await home();
    expect(screen.getByText('30%')).toBeInTheDocument();
    expect(screen.getByText('20%')).toBeInTheDocument();
    fireEvent.keyDown(screen.getByRole('combobox', { name: 'Preset kind' }), { key: 'Enter' });
    await act(async () => fireEvent.click(await settle(() => screen.queryByRole('option', { name: 'Custom' }))));
    expect(localStorage.getItem('active_effect_set')).toBe('Custom');
    expect(fake.callsOf('save_effect_settings')).toEqual([
      { effectsSettings: { effectSetName: 'INTERNAL:IMMERSIVE', gain: { seat: 30, backrest: 20 } } },
    ]);
  });

  it.each([
    ['its file is gone', null, false],
    ['the delete is refused and its file stays', 'Access is denied.', true],
  ])('deletes the shown preset after "Yes" and reloads the list; when %s', async (_name, refusal, kept) => {
    localStorage.setItem('active_effect_set', 'Custom');
    const fake = installFakeBridge();
    const presets = [preset('Sprint'), preset('Drift')];
    fake.answer('load_profiles', () => presets.map((p) => ({ ...p })));
    fake.answer('load_effect_settings', { effectSetName: 'Sprint', gain: { seat: 50, backrest: 50 } });
    fake.answer('delete_profile', ({ profileName }: Record<string, unknown>) => {
      if (refusal !== null) return Promise.reject(refusal);
      presets.splice(presets.findIndex((p) => p.profileName === profileName), 1);
      return null;
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    renderApp('/');
    await home();
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(screen.getByText('Are you sure you want to delete this preset?')).toBeInTheDocument();
    fireEvent.click(screen.getByText('Cancel'));
    expect(screen.queryByText('Delete Preset')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await act(async () => fireEvent.click(screen.getByText('Yes')));
    await advance(0);
    expect(fake.callsOf('delete_profile')).toEqual([{ profileName: 'Sprint' }]);
    expect(fake.callsOf('load_profiles')).toHaveLength(2);
    expect(screen.queryByText('Delete Preset')).toBeNull();
    const list = screen.getByTestId('preset-list');
    expect(list).toHaveTextContent('Drift');
    // A refused delete keeps its preset shown; otherwise the first preset left is picked, saved
    // with the gains and remembered, as a pick in the list is.
    const shown = kept ? 'Sprint' : 'Drift';
    expect(screen.getByTestId('preset-info')).toHaveTextContent(shown);
    expect(screen.queryAllByText('Sprint')).toHaveLength(kept ? 2 : 0);
    expect(list.querySelector('[aria-current]')).toHaveTextContent(shown);
    expect(fake.callsOf('save_effect_settings')).toEqual(
      kept ? [] : [{ effectsSettings: { effectSetName: 'Drift', gain: { seat: 50, backrest: 50 } } }],
    );
    expect(localStorage.getItem('profile_name')).toBe(kept ? null : 'Drift');
  });

  it('deleting the last custom preset shows and saves Immersive, and disables what needs a preset', async () => {
    localStorage.setItem('active_effect_set', 'Custom');
    const fake = installFakeBridge();
    const presets = [preset('INTERNAL:IMMERSIVE'), preset('Sprint')];
    fake.answer('load_profiles', () => presets.map((p) => ({ ...p })));
    fake.answer('load_effect_settings', { effectSetName: 'Sprint', gain: { seat: 60, backrest: 40 } });
    fake.answer('delete_profile', () => {
      presets.pop();
      return null;
    });
    renderApp('/');
    await home();
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await act(async () => fireEvent.click(screen.getByText('Yes')));
    await advance(0);
    expect(screen.getByTestId('preset-info')).toHaveTextContent('Immersive');
    expect(screen.getByTestId('preset-list')).toBeEmptyDOMElement();
    expect(fake.callsOf('save_effect_settings')).toEqual([
      { effectsSettings: { effectSetName: 'INTERNAL:IMMERSIVE', gain: { seat: 60, backrest: 40 } } },
    ]);
    for (const name of ['Edit', 'Favourite', 'Delete']) {
      expect(screen.getByRole('button', { name })).toBeDisabled();
    }
    expect(screen.getAllByRole('button', { name: 'adjust' }).every((b) => b.hasAttribute('disabled'))).toBe(true);
  });

  it.each([
    // The stored name, what load_effect_settings answers, the presets, the title shown, the save.
    ['an empty name', '', [preset('Sprint'), preset('Drift')], 'Sprint', 'Sprint'],
    ['a removed preset', 'Gone', [preset('Sprint'), preset('Drift')], 'Sprint', 'Sprint'],
    ['a removed preset and no other', 'Gone', [], 'Immersive', 'INTERNAL:IMMERSIVE'],
    ['Immersive, no preset yet', 'INTERNAL:IMMERSIVE', [], 'Immersive', null],
    ['a listed preset', 'Drift', [preset('Sprint'), preset('Drift')], 'Drift', null],
    ['unreadable settings', null, [preset('Sprint')], 'Sprint', null],
  ])('"Custom" opens on a listed preset with %s stored', async (_name, stored, presets, title, saved) => {
    localStorage.setItem('active_effect_set', 'Custom');
    const fake = installFakeBridge();
    fake.answer('load_profiles', presets);
    if (stored === null) fake.reject('load_effect_settings', 'settings.json: not JSON');
    else fake.answer('load_effect_settings', { effectSetName: stored, gain: { seat: 70, backrest: 30 } });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    renderApp('/');
    await home();
    await advance(0);
    expect(screen.getByTestId('preset-info')).toHaveTextContent(title);
    expect(fake.callsOf('save_effect_settings')).toEqual(
      saved === null ? [] : [{ effectsSettings: { effectSetName: saved, gain: { seat: 70, backrest: 30 } } }],
    );
  });

  it('logs a failed load of the presets as "Error loading profiles: ", shows an empty list and keeps the stored pick', async () => {
    localStorage.setItem('active_effect_set', 'Custom');
    localStorage.setItem('profile_name', 'Sprint');
    const fake = installFakeBridge();
    fake.reject('load_profiles', 'Unable to get config path');
    fake.answer('load_effect_settings', { effectSetName: 'Sprint', gain: { seat: 50, backrest: 50 } });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    renderApp('/');
    await home();
    await advance(0);
    expect(error).toHaveBeenCalledWith('Error loading profiles: ', 'Unable to get config path');
    expect(screen.getByTestId('preset-list')).toBeEmptyDOMElement();
    expect(fake.callsOf('save_effect_settings')).toEqual([]);
    expect(localStorage.getItem('profile_name')).toBe('Sprint');
  });

  it('changes nothing stored when the presets cannot be listed again after a delete', async () => {
    localStorage.setItem('active_effect_set', 'Custom');
    localStorage.setItem('profile_name', 'Sprint');
    const fake = installFakeBridge();
    fake.answer('load_profiles', [preset('Sprint'), preset('Drift')]);
    fake.answer('load_effect_settings', { effectSetName: 'Sprint', gain: { seat: 50, backrest: 50 } });
    fake.answer('delete_profile', () => {
      fake.reject('load_profiles', 'Unable to get config path');
      return null;
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    renderApp('/');
    await home();
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await act(async () => fireEvent.click(screen.getByText('Yes')));
    await advance(0);
    expect(fake.callsOf('load_profiles')).toHaveLength(2);
    expect(fake.callsOf('save_effect_settings')).toEqual([]);
    expect(localStorage.getItem('profile_name')).toBe('Sprint');
    expect(screen.getByTestId('preset-info')).toHaveTextContent('Sprint');
  });
});
