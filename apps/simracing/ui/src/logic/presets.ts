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

/** The presets of the custom list: every preset but the built-in sets. */
export const customPresets = (presets: ProfileV2[]): ProfileV2[] =>
  presets.filter((preset) => preset.profileName !== IMMERSIVE && preset.profileName !== COMPETITIVE);

/**
 * The preset "Custom" shows when none is picked: the last picked while it is still listed, else
 * the first listed; none when the list is empty, and then "Custom" plays Immersive.
 */
export function customFallback(presets: ProfileV2[]): ProfileV2 | null {
  const listed = customPresets(presets);
  const picked = localStorage.getItem(PROFILE_NAME);
  return listed.find((preset) => preset.profileName === picked) ?? listed[0] ?? null;
}

/**
 * The kind the home page shows and saves under: "Custom" without an active preset (an empty
 * list) looks and saves like Immersive, whose set it plays; never as a preset without a name.
 */
export function shownKind(kind: PresetKind, active: ProfileV2): PresetKind {
  return kind === CUSTOM && active.profileName === '' ? IMMERSIVE : kind;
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
  return customPresets(presets).filter(
    (preset) =>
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
