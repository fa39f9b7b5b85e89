import { createContext, useContext, useReducer, type Dispatch, type ReactNode } from 'react';

export interface Store<S, A> {
  state: S;
  dispatch: Dispatch<A>;
}

/**
 * A context store with a reducer. Using the hook outside its provider is a programming error;
 * its text names the store and the provider it needs.
 */
export function createStore<S, A>(
  storeName: string,
  providerName: string,
  reducer: (state: S, action: A) => S,
  initial: () => S,
) {
  const Context = createContext<Store<S, A> | undefined>(undefined);
  Context.displayName = storeName;

  function Provider({ children }: { children: ReactNode }) {
    const [state, dispatch] = useReducer(reducer, undefined, initial);
    return <Context.Provider value={{ state, dispatch }}>{children}</Context.Provider>;
  }
  Provider.displayName = providerName;

  function useStore(): Store<S, A> {
    const store = useContext(Context);
    if (!store) throw new Error(`${storeName} must be used within an ${providerName}`);
    return store;
  }

  return [Provider, useStore] as const;
}
