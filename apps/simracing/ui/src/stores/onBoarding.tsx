import { createStore } from './createStore';

export interface OnBoardingState {
  currentStep: number;
}

export type OnBoardingAction = { type: 'UPDATE_ONBOARDING_STEP'; payload: number };

export const [OnBoardingProvider, useOnBoarding] = createStore(
  'OnBoardingState',
  'OnBoardingProvider',
  (_state: OnBoardingState, action: OnBoardingAction): OnBoardingState => ({
    currentStep: action.payload,
  }),
  (): OnBoardingState => ({ currentStep: 1 }),
);
