import { EffectIcon } from '../../components';
import type { Corner } from '../../logic/zones';

/** A small 2 x 2 grid showing the intensity of an effect at the four corners of one view. */
export function EffectZoneIcon({ amplitudes }: { amplitudes: Record<Corner, number> }) {
  return (
    <div className="grid grid-cols-2 gap-0.5" aria-hidden="true">
      {(['top-left', 'top-right', 'middle-left', 'middle-right'] as const).map((corner) => (
        <EffectIcon key={corner} zoneIntensity={amplitudes[corner]} disabled />
      ))}
    </div>
  );
}
