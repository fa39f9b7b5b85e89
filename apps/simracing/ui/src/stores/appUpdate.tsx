import type { UpdateInfo } from '../types';
import { createStore } from './createStore';

export interface AppUpdateState {
  update: UpdateInfo | null;
  showUpdatingProgress: boolean;
  isAutoUpdateChecked: boolean;
}

export type AppUpdateAction =
  | { type: 'CHECK_UPDATE'; payload: UpdateInfo | null }
  | { type: 'SHOW_UPDATING_PROGRESS'; payload: boolean }
  | { type: 'IS_AUTO_UPDATE_CHECKED'; payload: boolean };

function reducer(state: AppUpdateState, action: AppUpdateAction): AppUpdateState {
  switch (action.type) {
    case 'CHECK_UPDATE':
      return { ...state, update: action.payload };
    case 'SHOW_UPDATING_PROGRESS':
      return { ...state, showUpdatingProgress: action.payload };
    case 'IS_AUTO_UPDATE_CHECKED':
      return { ...state, isAutoUpdateChecked: action.payload };
  }
}

export const [AppUpdateProvider, useAppUpdate] = createStore(
  'AppUpdateState',
  'AppUpdateProvider',
  reducer,
  (): AppUpdateState => ({ update: null, showUpdatingProgress: false, isAutoUpdateChecked: false }),
);
