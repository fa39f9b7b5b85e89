import { createContext, useContext, useEffect, useRef, useState, type ReactNode } from 'react';
import { invoke } from '../bridge';

export const GAME_POLL_MS = 5000;

export interface GameIDState {
  gameId: string | null;
  showPopup: boolean;
  setShowPopup: (show: boolean) => void;
}

const Context = createContext<GameIDState | undefined>(undefined);

/**
 * Asks the program which game runs every 5 s: the first call 5 s after start, each next one 5 s
 * after the previous one ended, so two calls never overlap. A new game raises the game notice;
 * no game (or an error) withdraws it.
 */
export function GameIDProvider({ children }: { children: ReactNode }) {
  const [gameId, setGameId] = useState<string | null>(null);
  const [showPopup, setShowPopup] = useState(false);
  const lastGame = useRef<string | null>(null);

  useEffect(() => {
    let stopped = false;
    let timer: ReturnType<typeof setTimeout>;
    const poll = async () => {
      let answer: string | null = null;
      try {
        answer = await invoke<string>('get_game_id');
      } catch {
        answer = null;
      }
      if (stopped) return;
      if (answer === null || answer === undefined || answer === '') {
        setShowPopup(false);
      } else if (answer !== lastGame.current) {
        lastGame.current = answer;
        setGameId(answer);
        setShowPopup(true);
      }
      timer = setTimeout(poll, GAME_POLL_MS);
    };
    timer = setTimeout(poll, GAME_POLL_MS);
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, []);

  return (
    <Context.Provider value={{ gameId, showPopup, setShowPopup }}>{children}</Context.Provider>
  );
}

export function useGameId(): GameIDState {
  const store = useContext(Context);
  if (!store) throw new Error('GameIDState must be used within an GameIDProvider');
  return store;
}
