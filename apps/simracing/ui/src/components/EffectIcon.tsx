import { zoneOpacity } from '../logic/percent';
import { ZONE_SQUARE, type ZonePoint } from '../logic/chairZones';
import { cx } from './layout';

export type Corner = 'top-left' | 'top-right' | 'middle-left' | 'middle-right';
export const CORNERS: Corner[] = ['top-left', 'top-right', 'middle-left', 'middle-right'];

/** Zone button whose look follows its intensity (0..100); a large one fills the box it is put in. */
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
        size === 'large' ? 'block h-full w-full' : 'h-4 w-4',
        opacity === 'off'
          ? 'border-neutralColors-paleSky bg-neutralColors-blackPearl'
          : 'border-primaryDark-curiousBlue bg-primaryDark-curiousBlue',
        selected && 'ring-4 ring-primaryDark-jordyBlue',
      )}
    />
  );
}

/**
 * Two rows of two large zone buttons over a drawing of the seat, each centred on its corner's
 * point of `centres` (fractions of the box this fills) and as wide as the drawing's zone circle;
 * the pressed corner is highlighted.
 */
export function EffectZones({
  centres,
  selected,
  onCornerClick,
  disabled = false,
}: {
  centres: Record<Corner, ZonePoint>;
  selected?: Corner | null;
  onCornerClick?: (corner: Corner) => void;
  disabled?: boolean;
}) {
  return (
    <div className="absolute inset-0" data-testid="effect-zones">
      {CORNERS.map((corner) => (
        <div
          key={corner}
          className="absolute aspect-square -translate-x-1/2 -translate-y-1/2"
          style={{
            left: `${centres[corner].x * 100}%`,
            top: `${centres[corner].y * 100}%`,
            width: `${ZONE_SQUARE * 100}%`,
          }}
        >
          <EffectIcon
            label={corner}
            size="large"
            zoneIntensity={100}
            selected={selected === corner}
            disabled={disabled}
            onClick={() => onCornerClick?.(corner)}
          />
        </div>
      ))}
    </div>
  );
}
