import { zoneOpacity } from '../logic/percent';
import { cx } from './layout';

export type Corner = 'top-left' | 'top-right' | 'middle-left' | 'middle-right';
export const CORNERS: Corner[] = ['top-left', 'top-right', 'middle-left', 'middle-right'];

/** Zone button whose look follows its intensity (0..100). */
export function EffectIcon({
  zoneIntensity,
  size = 'small',
  selected = false,
  disabled = false,
  onClick,
  label,
}: {
  zoneIntensity: number;
  size?: 'small' | 'large';
  selected?: boolean;
  disabled?: boolean;
  onClick?: () => void;
  label?: string;
}) {
  const opacity = zoneOpacity(zoneIntensity);
  return (
    <button
      type="button"
      aria-label={label}
      aria-pressed={selected}
      disabled={disabled}
      onClick={onClick}
      data-opacity={opacity}
      style={opacity === 'off' ? undefined : { opacity }}
      className={cx(
        'rounded-md border-2',
        size === 'large' ? 'h-20 w-20' : 'h-4 w-4',
        opacity === 'off'
          ? 'border-neutralColors-paleSky bg-neutralColors-blackPearl'
          : 'border-primaryDark-curiousBlue bg-primaryDark-curiousBlue',
        selected && 'ring-4 ring-primaryDark-jordyBlue',
      )}
    />
  );
}

/** Two rows of two large zone buttons; the pressed corner is highlighted. */
export function EffectZones({
  selected,
  onCornerClick,
  disabled = false,
}: {
  selected?: Corner | null;
  onCornerClick?: (corner: Corner) => void;
  disabled?: boolean;
}) {
  return (
    <div className="grid grid-cols-2 gap-6" data-testid="effect-zones">
      {CORNERS.map((corner) => (
        <EffectIcon
          key={corner}
          label={corner}
          size="large"
          zoneIntensity={100}
          selected={selected === corner}
          disabled={disabled}
          onClick={() => onCornerClick?.(corner)}
        />
      ))}
    </div>
  );
}
