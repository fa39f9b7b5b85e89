// The five steps of the on-boarding tour and the animation of its card between steps.

export interface TourStep {
  title: string;
  button: string;
  description: string;
  leftImage: string | null;
  rightImage: string | null;
}

export const TOUR_STEPS: readonly TourStep[] = [
  {
    title: 'Start Tour',
    button: 'Test connection',
    description:
      'Connect the Didevore to your PC via USB. The chair will vibrate when the connection is active.',
    leftImage: null,
    rightImage: null,
  },
  {
    title: 'Profile Overview',
    button: 'Next step',
    description:
      'Create a new profile or edit an existing one. You can also export profiles to your hard drive',
    leftImage: '/on-boarding/left-1.png',
    rightImage: '/on-boarding/right-1.png',
  },
  {
    title: 'Tune Effects',
    button: 'Next step',
    description:
      'Tune effects to your liking or turn them off completely. You can adjust different areas of the chair independently',
    leftImage: '/on-boarding/left-2.png',
    rightImage: '/on-boarding/right-1.png',
  },
  {
    title: 'Profile Selection',
    button: 'Next step',
    description: 'Start by choosing a driving mode. Then find and select your preferred profile.',
    leftImage: '/on-boarding/left-3.png',
    rightImage: '/on-boarding/right-1.png',
  },
  {
    title: 'Live Updates',
    button: 'End tour',
    description:
      'Check this section for updates on the current status of your chair and software.',
    leftImage: '/on-boarding/left-4.png',
    rightImage: '/on-boarding/right-2.png',
  },
];

export const LAST_STEP = TOUR_STEPS.length;

// Delays of the tour, in milliseconds.
export const BUTTON_DELAY_MS = 500;
export const CONNECTING_MS = 1000;
export const CONNECTED_ADVANCE_MS = 2000;

export type CardAnimation = 'slideIn' | 'fadeIn';

export const FIRST_ANIMATION: CardAnimation = 'slideIn';

// The card's animation for a move between steps; moves not listed keep the last one.
export function cardAnimation(from: number, to: number, last: CardAnimation): CardAnimation {
  if (to > from) {
    if (to === 3 || to === 4) return 'fadeIn';
    if (to === 5) return 'slideIn';
  } else if (to < from) {
    if (to === 1) return 'slideIn';
    if (from === 5) return 'fadeIn';
  }
  return last;
}
