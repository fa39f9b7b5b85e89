import { createStore } from './createStore';

export interface ConnectionState {
  isConnected: boolean;
}

export type ConnectionAction = { type: 'CONNECTION_STATUS'; payload: boolean };

export const [ConnectionProvider, useConnection] = createStore(
  'ConnectionState',
  'ConnectionProvider',
  (_state: ConnectionState, action: ConnectionAction): ConnectionState => ({
    isConnected: action.payload,
  }),
  (): ConnectionState => ({ isConnected: false }),
);
