import type { ProfileV2, UiEffect } from '../../types';

/**
 * The seven preset fields of a navigation state or an imported preset, and nothing else (the
 * router keeps keys of its own in the navigation state, which must not reach the back end).
 * Missing fields take the values of a new preset.
 */
export function presetFrom(source: unknown): ProfileV2 {
  const given = (typeof source === 'object' && source !== null ? source : {}) as Partial<ProfileV2>;
  return {
    profileName: typeof given.profileName === 'string' ? given.profileName : '',
    version: typeof given.version === 'number' ? given.version : 2,
    author: typeof given.author === 'string' ? given.author : '',
    game: typeof given.game === 'string' ? given.game : '',
    tags: Array.isArray(given.tags) ? given.tags.filter((tag) => typeof tag === 'string') : [],
    isFavourite: given.isFavourite === true,
    effectSets: Array.isArray(given.effectSets) ? (given.effectSets as UiEffect[]) : [],
  };
}
