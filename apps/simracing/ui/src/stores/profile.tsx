import { emptyProfile, type ProfileV2, type UiEffect } from '../types';
import { createStore } from './createStore';

export interface ProfileState {
  profile: ProfileV2;
}

export type ProfileAction =
  | { type: 'ACTIVE_PROFILE'; payload: ProfileV2 }
  | { type: 'UPDATE_EFFECT_SETS'; payload: UiEffect[] }
  | { type: 'SAVE_PROFILE'; payload: (profile: ProfileV2) => void };

function reducer(state: ProfileState, action: ProfileAction): ProfileState {
  switch (action.type) {
    case 'ACTIVE_PROFILE':
      return { profile: action.payload };
    case 'UPDATE_EFFECT_SETS':
      return { profile: { ...state.profile, effectSets: action.payload } };
    case 'SAVE_PROFILE':
      action.payload(state.profile);
      return state;
  }
}

/** The active preset; wraps the router, so it outlives every page. */
export const [ProfileProvider, useProfile] = createStore(
  'ProfileState',
  'ProfileProvider',
  reducer,
  (): ProfileState => ({ profile: emptyProfile() }),
);
