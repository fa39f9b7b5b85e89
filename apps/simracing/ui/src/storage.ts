// The web view's local storage: every value is a string.

export const SHOW_ONBOARDING = 'showOnboarding';
export const ACTIVE_EFFECT_SET = 'active_effect_set';
export const PROFILE_NAME = 'profile_name';
export const AUTO_UPDATE = 'auto_update';

export const IMMERSIVE = 'INTERNAL:IMMERSIVE';
export const COMPETITIVE = 'INTERNAL:COMPETITIVE';
export const CUSTOM = 'Custom';
export type PresetKind = typeof IMMERSIVE | typeof COMPETITIVE | typeof CUSTOM;

export function readPresetKind(): PresetKind {
  const stored = localStorage.getItem(ACTIVE_EFFECT_SET);
  return stored === COMPETITIVE || stored === CUSTOM ? stored : IMMERSIVE;
}

export function isAutoUpdateOn(): boolean {
  return localStorage.getItem(AUTO_UPDATE) === 'true';
}

/**
 * First start: true once, when "showOnboarding" is "true" or missing; it is then set to "false"
 * so that the tour opens by itself only the first time.
 */
export function takeFirstStart(): boolean {
  if ((localStorage.getItem(SHOW_ONBOARDING) ?? 'true') !== 'true') return false;
  localStorage.setItem(SHOW_ONBOARDING, 'false');
  return true;
}
