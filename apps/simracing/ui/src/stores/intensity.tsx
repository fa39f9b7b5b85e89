import { createStore } from './createStore';

export interface IntensityState {
  backIntensity: number;
  seatIntensity: number;
  isBackActive: boolean;
  isSeatActive: boolean;
}

export type IntensityAction =
  | { type: 'INITIAL_INTENSITY'; payload: Partial<IntensityState> }
  | { type: 'BACK_INTENSITY'; payload: { backIntensity: number; isBackActive: boolean } }
  | { type: 'SEAT_INTENSITY'; payload: { seatIntensity: number; isSeatActive: boolean } };

/** The two gain sliders' values (percent) and whether one is being dragged. */
export const [IntensityProvider, useIntensity] = createStore(
  'IntensityState',
  'IntensityProvider',
  (state: IntensityState, action: IntensityAction): IntensityState => ({
    ...state,
    ...action.payload,
  }),
  (): IntensityState => ({
    backIntensity: 0,
    seatIntensity: 0,
    isBackActive: false,
    isSeatActive: false,
  }),
);
