import type { EffectsPageState } from '../stores/effectsPage';

export type Background =
  | { kind: 'effectsView'; animation: 'switchToSeat' | 'topView' | 'switchToBack' | 'backView' }
  | { kind: 'tuneEffect'; view: 'top' | 'back' }
  | { kind: 'logo' }
  | { kind: 'intensity' }
  | { kind: 'onboardingVideo' }
  | { kind: 'chair' };

/** What the right-hand background area shows for `path`; the first matching rule wins. */
export function backgroundFor(
  path: string,
  effectsPage: EffectsPageState,
  onboardingStep: number,
): Background {
  if (path === '/effects/seat/' || path === '/effects/back/') {
    const animation = effectsPage.seatTab
      ? 'switchToSeat'
      : effectsPage.effectSeat
        ? 'topView'
        : effectsPage.backTab
          ? 'switchToBack'
          : 'backView';
    return { kind: 'effectsView', animation };
  }
  if (path.includes('/effects/tune-effect/')) {
    return { kind: 'tuneEffect', view: path.includes('/seat/') ? 'top' : 'back' };
  }
  if (path.includes('/settings') || path.includes('/support')) return { kind: 'logo' };
  if (path === '/') return { kind: 'intensity' };
  if (path === '/on-boarding/' && onboardingStep === 1) return { kind: 'onboardingVideo' };
  return { kind: 'chair' };
}
