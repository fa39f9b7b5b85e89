import { useLocation } from '@tanstack/react-router';
import type { GainSettingsData, ProfileV2, UiEffect } from './types';

/** The view split of a preset's effect list: one list per view of the seat. */
export interface EffectsZoneModel {
  backrestZones: UiEffect[];
  seatZones: UiEffect[];
}

// Pages hand data to each other in the navigation state, never in the path:
// the preset form gets a ProfileV2; the effects page {effectSetName, gain}; the tuning page
// {effectSets, effectsZoneModel, effectSetName, gain}.
declare module '@tanstack/react-router' {
  interface HistoryState extends Partial<Omit<ProfileV2, 'effectSets'>> {
    effectSets?: UiEffect[];
    effectSetName?: string;
    gain?: GainSettingsData;
    effectsZoneModel?: EffectsZoneModel;
  }
}

/** The navigation state the current page was opened with. */
export function useNavigationState() {
  return useLocation({ select: (location) => location.state });
}
