import { useParams } from '@tanstack/react-router';
import { useNavigationState } from '../../navigation';
import { useIntensity } from '../../stores/intensity';
import { gainForBackend, type Gain } from '../../logic/backendValues';
import { isView, type View } from '../../logic/zones';

/** The view ("seat" or "back") and effect id of the effects and tuning pages' paths. */
export function usePathView(): { view: View; effectName: string } {
  const params = useParams({ strict: false }) as { view?: string; effectName?: string };
  return {
    view: params.view !== undefined && isView(params.view) ? params.view : 'seat',
    effectName: params.effectName ?? '',
  };
}

/**
 * The effect set and gains the home page opened the effects pages with. The gains go to the back
 * end as whole percentages 0..100; a page opened without them (not from the home page) takes the
 * gains the home page's sliders hold.
 */
export function useEffectsNavigation(): { effectSetName: string; gain: Gain } {
  const state = useNavigationState();
  const { state: intensity } = useIntensity();
  const gain = state.gain ?? { seat: intensity.seatIntensity, backrest: intensity.backIntensity };
  return { effectSetName: state.effectSetName ?? '', gain: gainForBackend(gain) };
}
