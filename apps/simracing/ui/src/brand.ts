// The brand is fixed at build time; it names the folder of the seat's images and animations.
export const BRAND = 'orvik';

const chair = (name: string) => `/chair-images/${BRAND}/${name}`;
const animation = (name: string) => `/animations/${BRAND}/${name}`;

export const images = {
  logo: chair('logo.svg'),
  chair: chair('didevore.png'),
  chairBackView: chair('didevore_back_view.png'),
  chairTopView: chair('didevore_top_view.png'),
  backgroundLogo: chair('background_logo.svg'),
  topViewAnimation: animation('didevore_top_view.gif'),
  backViewAnimation: animation('didevore_back_view.gif'),
  seatIntensityAnimation: animation('didevore_effect_bottom.gif'),
  backIntensityAnimation: animation('didevore_effect_top.gif'),
  switchToBackAnimation: animation('didevore_switch_to_back.gif'),
  switchToSeatAnimation: animation('didevore_switch_to_seat.gif'),
  onboardingAnimation: animation('didevore_onboarding.gif'),
  onboardingVideo: '/video/bg_onboarding.webm',
  settingsIcon: '/assets/settings-icon-tFRuZCz4.svg',
} as const;

// The "generic" build has no logo files: its logo paths show nothing.
const NO_LOGO = new Set(['/chair-images/generic/logo.svg', '/chair-images/generic/background_logo.svg']);

/** Whether a logo at `path` is shown at all. */
export function showsLogo(path: string): boolean {
  return !NO_LOGO.has(path);
}
