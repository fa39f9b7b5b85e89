import { COMPETITIVE, CUSTOM, IMMERSIVE, PROFILE_NAME, type PresetKind } from '../storage';
import { emptyProfile, type ProfileV2 } from '../types';

export const PRESET_KIND_LABELS: Record<PresetKind, string> = {
  [IMMERSIVE]: 'Immersive',
  [COMPETITIVE]: 'Competitive',
  [CUSTOM]: 'Custom',
};

export const isBuiltInKind = (kind: PresetKind) => kind !== CUSTOM;

/** The preset the home page shows: a stand-in for a built-in kind, else the active preset. */
export function shownPreset(kind: PresetKind, active: ProfileV2, gameId: string | null): ProfileV2 {
  if (kind === CUSTOM) return active;
  return {
    profileName: PRESET_KIND_LABELS[kind],
    version: 1,
    author: 'Powered by Brannoc!',
    isFavourite: false,
    game: gameId ?? 'ACC',
    tags: [],
    effectSets: [],
  };
}

/** The effect-set name saved with the gains: the preset's name for "Custom", else the kind. */
export function effectSetNameFor(kind: PresetKind, shown: ProfileV2): string {
  return kind === CUSTOM ? shown.profileName : kind;
}

/**
 * The name "Custom" starts with: the last picked preset while it is still listed, else the first
 * listed, else Immersive.
 */
export function customPresetName(presets: ProfileV2[]): string {
  const picked = localStorage.getItem(PROFILE_NAME);
  const listed = presets.find((preset) => preset.profileName === picked);
  return listed?.profileName ?? presets[0]?.profileName ?? IMMERSIVE;
}

/**
 * The active preset once the presets are loaded: the listed one named `name`, else an empty
 * preset, so that a preset whose file is gone is never shown.
 */
export function listedActivePreset(presets: ProfileV2[], name: string): ProfileV2 {
  return presets.find((preset) => preset.profileName === name) ?? emptyProfile();
}

/**
 * The custom preset list: every preset but the built-in sets; favourites only when asked; with a
 * search text, those whose name, author, game or a tag contains it, ignoring case.
 */
export function filterPresets(
  presets: ProfileV2[],
  search: string,
  favouritesOnly: boolean,
): ProfileV2[] {
  const needle = search.toLowerCase();
  const contains = (text: string) => text.toLowerCase().includes(needle);
  return presets.filter(
    (preset) =>
      preset.profileName !== IMMERSIVE &&
      preset.profileName !== COMPETITIVE &&
      (!favouritesOnly || preset.isFavourite) &&
      (needle === '' ||
        contains(preset.profileName) ||
        contains(preset.author) ||
        contains(preset.game) ||
        preset.tags.some(contains)),
  );
}

/** A new, empty preset for the preset form's "create". */
export const newPreset = (): ProfileV2 => ({
  profileName: '',
  author: '',
  game: '',
  tags: [],
  effectSets: [],
  version: 2,
  isFavourite: false,
});
