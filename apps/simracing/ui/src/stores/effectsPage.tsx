import { createStore } from './createStore';

export interface EffectsPageState {
  effectBack: boolean;
  effectSeat: boolean;
  seatTab: boolean;
  backTab: boolean;
}

export type EffectsPageImage = keyof EffectsPageState;

export type EffectsPageAction = { type: 'SET_EFFECTS_PAGE_IMAGE'; payload: EffectsPageImage };

const none = (): EffectsPageState => ({
  effectBack: false,
  effectSeat: false,
  seatTab: false,
  backTab: false,
});

/** Which animation the background shows for the effects pages: exactly one flag, or none. */
export const [EffectsPageProvider, useEffectsPage] = createStore(
  'EffectsPageState',
  'EffectsPageProvider',
  (_state: EffectsPageState, action: EffectsPageAction): EffectsPageState => ({
    ...none(),
    [action.payload]: true,
  }),
  none,
);
