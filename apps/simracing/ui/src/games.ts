import placeholderTile from './assets/no-game.svg';

export interface GameInfo {
  label: string;
  tile: string;
}

/** The games as the page knows them, by their JSON names. */
export const GAMES: Record<string, GameInfo> = {
  AC: { label: 'Assetto Corsa', tile: '/assets/ac-DaYrN873.svg' },
  ACC: { label: 'Assetto Corsa Competizione', tile: '/assets/acc-CvTq0use.png' },
  ACEVO: { label: 'Assetto Corsa EVO EA', tile: '/assets/ac-evo-BknsWYdN.webp' },
  iRacing: { label: 'iRacing', tile: '/assets/iracing-DWYHQUV0.png' },
  'F1 24': { label: 'F1 24', tile: '/assets/f1_24-cvaunz-B.png' },
};

export const NO_GAME: GameInfo = { label: 'noGame', tile: placeholderTile };

export function gameInfo(id: string | null | undefined): GameInfo {
  return (id && Object.hasOwn(GAMES, id) ? GAMES[id] : undefined) ?? NO_GAME;
}

/** The game ids sorted as text, as the game select lists them. */
export const GAME_IDS = Object.keys(GAMES).sort();
