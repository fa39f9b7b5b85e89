import { Search, Star, X } from 'lucide-react';
import type { ProfileV2 } from '../types';
import { cx } from './layout';
import favouritesOn from '../assets/favourites-on.svg';
import favouritesOff from '../assets/favourites-off.svg';

/** Search icon, text field and a clear icon that empties it. */
export function SearchInputField({
  value,
  onValueChange,
  disabled = false,
}: {
  value: string;
  onValueChange: (value: string) => void;
  disabled?: boolean;
}) {
  return (
    <div className="flex flex-1 items-center gap-2 rounded-lg border border-neutralColors-outerSpace bg-neutralColors-blackPearl px-3 py-2">
      <Search size={18} className="text-neutralColors-slateGray" />
      <input
        type="text"
        placeholder="Search"
        value={value}
        disabled={disabled}
        onChange={(event) => onValueChange(event.target.value)}
        className="flex-1 bg-transparent text-neutralColors-white placeholder:text-neutralColors-paleSky focus:outline-none"
      />
      <button
        type="button"
        aria-label="Clear search"
        disabled={disabled}
        onClick={() => onValueChange('')}
        className="text-neutralColors-slateGray disabled:opacity-40"
      >
        <X size={18} />
      </button>
    </div>
  );
}

/** Toggles the favourites-only filter; one image per state. */
export function SwitchFavouriteIcon({
  favouritesOnly,
  onToggle,
}: {
  favouritesOnly: boolean;
  onToggle: () => void;
}) {
  return (
    <button type="button" aria-pressed={favouritesOnly} onClick={onToggle}>
      <img
        src={favouritesOnly ? favouritesOn : favouritesOff}
        alt={favouritesOnly ? 'Show all presets' : 'Show favourites only'}
        className="h-10 w-10"
      />
    </button>
  );
}

/** One row of the preset list. */
export function CreatedPreset({
  preset,
  selected,
  disabled = false,
  onPick,
}: {
  preset: ProfileV2;
  selected: boolean;
  disabled?: boolean;
  onPick: (preset: ProfileV2) => void;
}) {
  return (
    <button
      type="button"
      aria-current={selected || undefined}
      disabled={disabled}
      onClick={() => onPick(preset)}
      className={cx(
        'flex w-full items-center gap-3 rounded-lg px-3 py-2 text-left hover:bg-transparency-white10',
        selected ? 'border-2 border-primaryDark-curiousBlue bg-transparency-white10' : 'border-2 border-transparent',
      )}
    >
      <span className="font-bold">{preset.game}</span>
      <span className="flex-1 truncate">{preset.profileName}</span>
      {preset.isFavourite && (
        <Star
          data-testid="favourite-mark"
          size={18}
          className={selected ? 'fill-warning-yellow text-warning-yellow' : 'fill-neutralColors-silver text-neutralColors-silver'}
        />
      )}
    </button>
  );
}
