import { describe, expect, it } from 'vitest';
import { backgroundFor } from './background';
import { gameInfo, GAME_IDS, NO_GAME } from '../games';
import { updatePercentage } from './updateProgress';
import { customFallback, effectSetNameFor, filterPresets, listedActivePreset, shownKind, shownPreset } from './presets';
import { parsePercent, zoneOpacity } from './percent';
import { channelFor, isNotice, noticePath, updateServerUrl } from './updateServer';
import { showsLogo } from '../brand';
import { installFakeBridge } from '../testing/installFake';
import { emptyProfile, type ProfileV2 } from '../types';

const page = (flags: Partial<Record<'effectBack' | 'effectSeat' | 'seatTab' | 'backTab', boolean>> = {}) => ({
  effectBack: false,
  effectSeat: false,
  seatTab: false,
  backTab: false,
  ...flags,
});

describe('background by path', () => {
  it.each([
    ['/effects/seat/', page({ seatTab: true }), 1, { kind: 'effectsView', animation: 'switchToSeat' }],
    ['/effects/back/', page({ effectSeat: true }), 1, { kind: 'effectsView', animation: 'topView' }],
    ['/effects/seat/', page({ backTab: true }), 1, { kind: 'effectsView', animation: 'switchToBack' }],
    ['/effects/back/', page({ effectBack: true }), 1, { kind: 'effectsView', animation: 'backView' }],
    ['/effects/back/', page(), 1, { kind: 'effectsView', animation: 'backView' }],
    ['/effects/tune-effect/seat/engine/', page(), 1, { kind: 'tuneEffect', view: 'top' }],
    ['/effects/tune-effect/back/abs/', page(), 1, { kind: 'tuneEffect', view: 'back' }],
    ['/settings/', page(), 1, { kind: 'logo' }],
    ['/settings/shortcuts/', page(), 1, { kind: 'logo' }],
    ['/support/', page(), 1, { kind: 'logo' }],
    ['/', page(), 1, { kind: 'intensity' }],
    ['/on-boarding/', page(), 1, { kind: 'onboardingVideo' }],
    ['/on-boarding/', page(), 2, { kind: 'chair' }],
    ['/preset-manager/', page(), 1, { kind: 'chair' }],
    ['/graph/', page(), 1, { kind: 'chair' }],
  ])('%s (%o, step %i)', (path, flags, step, expected) => {
    expect(backgroundFor(path, flags, step)).toEqual(expected);
  });
});

describe('game table', () => {
  it.each([
    ['AC', 'Assetto Corsa', '/assets/ac-DaYrN873.svg'],
    ['ACC', 'Assetto Corsa Competizione', '/assets/acc-CvTq0use.png'],
    ['ACEVO', 'Assetto Corsa EVO EA', '/assets/ac-evo-BknsWYdN.webp'],
    ['iRacing', 'iRacing', '/assets/iracing-DWYHQUV0.png'],
    ['F1 24', 'F1 24', '/assets/f1_24-cvaunz-B.png'],
  ])('%s is labelled %s', (id, label, tile) => {
    expect(gameInfo(id)).toEqual({ label, tile });
  });

  it.each([['Dirt Rally'], [''], [null], ['toString'], ['ac']])('%o is noGame with the placeholder', (id) => {
    expect(gameInfo(id)).toBe(NO_GAME);
    expect(NO_GAME.label).toBe('noGame');
  });

  it('lists the game ids sorted as text', () => {
    expect(GAME_IDS).toEqual(['AC', 'ACC', 'ACEVO', 'F1 24', 'iRacing']);
  });
});

describe('update percentage', () => {
  it.each([
    [0, 0, 0],
    [500, 0, 0],
    [0, 1000, 0],
    [333, 1000, 33],
    [335, 1000, 34],
    [999, 1000, 100],
    [1000, 1000, 100],
    [1500, 1000, 100],
    [10, Number.NaN, 0],
  ])('%i of %i is %i percent', (downloaded, total, percent) => {
    expect(updatePercentage(downloaded, total)).toBe(percent);
  });
});

const preset = (profileName: string, extra: Partial<ProfileV2> = {}): ProfileV2 => ({
  profileName,
  version: 2,
  author: 'Someone',
  game: 'ACC',
  tags: [],
  isFavourite: false,
  effectSets: [],
  ...extra,
});

describe('preset filter', () => {
  const presets = [
    preset('INTERNAL:IMMERSIVE'),
    preset('INTERNAL:COMPETITIVE'),
    preset('Rain Night', { game: 'iRacing', tags: ['Wet', 'endurance'], isFavourite: true }),
    preset('Sprint', { author: 'Kaja Lind', game: 'AC' }),
    preset('Drift Fun', { game: 'ACEVO', isFavourite: true }),
  ];
  const names = (list: ProfileV2[]) => list.map((p) => p.profileName);

  it.each([
    ['', false, ['Rain Night', 'Sprint', 'Drift Fun']],
    ['', true, ['Rain Night', 'Drift Fun']],
    ['iracing', false, ['Rain Night']],
    ['acevo', false, ['Drift Fun']],
    ['wet', false, ['Rain Night']],
    ['ENDUR', false, ['Rain Night']],
    ['kaja', false, ['Sprint']],
    ['sprint', true, []],
    ['drift', true, ['Drift Fun']],
    ['INTERNAL', false, []],
    ['nothing like it', false, []],
  ])('search %o, favourites only %o', (search, favouritesOnly, expected) => {
    expect(names(filterPresets(presets, search, favouritesOnly))).toEqual(expected);
  });
});

describe('preset kinds', () => {
  const active = preset('Rain Night');
  it.each([
    ['INTERNAL:IMMERSIVE', 'AC', 'Immersive', 'AC'],
    ['INTERNAL:COMPETITIVE', null, 'Competitive', 'ACC'],
  ] as const)('%s shows a stand-in preset', (kind, gameId, name, game) => {
    expect(shownPreset(kind, active, gameId)).toEqual({
      profileName: name,
      version: 1,
      author: 'Powered by Brannoc!',
      isFavourite: false,
      game,
      tags: [],
      effectSets: [],
    });
    expect(effectSetNameFor(kind, shownPreset(kind, active, gameId))).toBe(kind);
  });

  it('"Custom" shows the active preset and saves under its name', () => {
    expect(shownPreset('Custom', active, 'AC')).toBe(active);
    expect(effectSetNameFor('Custom', active)).toBe('Rain Night');
  });

  it.each([
    [null, [], null],
    [null, [preset('First'), preset('Second')], 'First'],
    ['Second', [preset('First'), preset('Second')], 'Second'],
    ['Deleted', [preset('First'), preset('Second')], 'First'],
    ['Deleted', [], null],
    // Only presets of the custom list: a file named like a built-in set is never picked.
    [null, [preset('INTERNAL:COMPETITIVE'), preset('First')], 'First'],
    ['INTERNAL:IMMERSIVE', [preset('INTERNAL:IMMERSIVE')], null],
  ])('"Custom" starts with stored %o among %o', (stored, presets, expected) => {
    localStorage.clear();
    if (stored) localStorage.setItem('profile_name', stored);
    expect(customFallback(presets)?.profileName ?? null).toBe(expected);
  });

  it.each([
    ['Custom', 'Rain Night', 'Custom'],
    ['Custom', '', 'INTERNAL:IMMERSIVE'],
    ['INTERNAL:COMPETITIVE', '', 'INTERNAL:COMPETITIVE'],
    ['INTERNAL:IMMERSIVE', 'Rain Night', 'INTERNAL:IMMERSIVE'],
  ] as const)('kind %o with the active preset %o shows and saves as %o', (kind, name, expected) => {
    expect(shownKind(kind, { ...emptyProfile(), profileName: name })).toBe(expected);
  });
});

describe('active preset once the presets are loaded', () => {
  it.each([
    ['Second', 'Second'],
    ['Deleted', ''],
    ['INTERNAL:IMMERSIVE', ''],
  ])('for the name %o is %o', (name, expected) => {
    const presets = [preset('First'), preset('Second')];
    expect(listedActivePreset(presets, name)).toEqual(expected === '' ? emptyProfile() : preset(expected));
  });
});

describe('percent field', () => {
  it.each([
    ['42', 42],
    [' 7 ', 7],
    ['0', 0],
    ['100', 100],
    ['101', 100],
    ['999', 100],
    ['-5', 0],
    ['33.5', 34],
    ['33.4', 33],
    ['.6', 1],
    ['', null],
    ['abc', null],
    ['4a', null],
    ['1e2', null],
    ['--', null],
  ])('%o reads as %o', (text, expected) => {
    expect(parsePercent(text)).toBe(expected);
  });
});

describe('zone intensity look', () => {
  it.each([
    [0, 'off'],
    [-3, 'off'],
    [1, 0.2],
    [24, 0.2],
    [25, 0.5],
    [49, 0.5],
    [50, 0.75],
    [74, 0.75],
    [75, 1],
    [100, 1],
  ])('%i shows as %o', (intensity, look) => {
    expect(zoneOpacity(intensity)).toBe(look);
  });
});

describe('update server addresses', () => {
  it.each([
    ['https://updates.example.org', '/orvik/prod/latest.json', 'https://updates.example.org/orvik/prod/latest.json'],
    ['https://updates.example.org/base/', '/orvik/prod/latest.json', 'https://updates.example.org/base/orvik/prod/latest.json'],
    ['http://127.0.0.1:8123', '/orvik/beta/0.4.0/interception.json', 'http://127.0.0.1:8123/orvik/beta/0.4.0/interception.json'],
    ['http://localhost:9', '/x', 'http://localhost:9/x'],
  ])('%s + %s', (base, path, expected) => {
    installFakeBridge({ updateServer: base });
    expect(updateServerUrl(path)).toBe(expected);
  });

  it.each([[''], ['http://updates.example.org'], ['ftp://updates.example.org'], ['file:///etc']])(
    '%o is refused',
    (base) => {
      installFakeBridge({ updateServer: base });
      expect(() => updateServerUrl('/orvik/prod/latest.json')).toThrow();
    },
  );

  it('names the notice by channel and version', () => {
    expect(noticePath('prod', '0.4.0')).toBe('/orvik/prod/0.4.0/interception.json');
    expect(channelFor('/home/d/.config/drevane-beta')).toBe('beta');
    expect(channelFor('/home/d/.config/drevane')).toBe('prod');
  });

  it.each([
    [{ content: '# Hi', skippable: true }, true],
    [{ content: '', skippable: false }, true],
    [{ content: 5, skippable: true }, false],
    [{ content: 'x', skippable: 'true' }, false],
    [{ content: 'x' }, false],
    [null, false],
    ['text', false],
    [[], false],
  ])('%o is a notice: %o', (body, valid) => {
    expect(isNotice(body)).toBe(valid);
  });
});

describe('brand', () => {
  it.each([
    ['/chair-images/orvik/logo.svg', true],
    ['/chair-images/orvik/background_logo.svg', true],
    ['/chair-images/quentara/logo.svg', true],
    ['/chair-images/generic/logo.svg', false],
    ['/chair-images/generic/background_logo.svg', false],
  ])('%s shows: %o', (path, shown) => {
    expect(showsLogo(path)).toBe(shown);
  });
});
