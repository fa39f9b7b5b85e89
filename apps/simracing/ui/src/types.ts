// The records the program exchanges with the page, in their JSON forms.

export type GameId = 'AC' | 'ACC' | 'ACEVO' | 'iRacing' | 'F1 24';

export interface ActiveZones {
  zoneName: string;
  amplitude: number;
}

export interface UiEffect {
  effectName: string;
  activeZones: ActiveZones[];
  relativeGain?: number;
  customizations?: Record<string, unknown> | null;
}

export interface ProfileV2 {
  profileName: string;
  version: number;
  author: string;
  /** A game id; empty while a new preset has no game yet. */
  game: string;
  tags: string[];
  isFavourite: boolean;
  effectSets: UiEffect[];
}

/** Whole percentages 0..100. */
export interface GainSettingsData {
  seat: number;
  backrest: number;
}

export interface UserSettings {
  effectSetName: string;
  gain: GainSettingsData;
}

/** What the updater's check answers when a newer release exists. */
export interface UpdateInfo {
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
}

export const emptyProfile = (): ProfileV2 => ({
  profileName: '',
  version: 0,
  author: '',
  game: '',
  tags: [],
  isFavourite: false,
  effectSets: [],
});
