import { useEffect, useState } from 'react';
import { useNavigate } from '@tanstack/react-router';
import { invoke } from '../../bridge';
import { useNavigationState } from '../../navigation';
import { useProfile } from '../../stores/profile';
import { useConnection } from '../../stores/connection';
import {
  ComponentHeading,
  ComponentsBackground,
  ContainedButton,
  EffectIcon,
  PageSubTitle,
  PageTitle,
  PercentSlider,
  SelectField,
  TextButton,
} from '../../components';
import {
  cornerAmplitude,
  CORNERS,
  EFFECTS,
  effectLabel,
  replaceView,
  setCornerAmplitude,
  splitEffects,
  viewList,
  type Corner,
} from '../../logic/zones';
import type { UiEffect } from '../../types';
import { useEffectsNavigation, usePathView } from './pageState';

const CORNER_HEADINGS: Record<Corner, string> = {
  'top-left': 'Top Left',
  'top-right': 'Top Right',
  'middle-left': 'Middle Left',
  'middle-right': 'Middle Right',
};

/**
 * Sets the amplitude of one effect at each corner of one view. Changes stay in the page until
 * "Done" puts them into the active preset; nothing reaches the preset file from here.
 */
export function TuneEffectPage() {
  const { view, effectName } = usePathView();
  const { effectSetName, gain } = useEffectsNavigation();
  const state = useNavigationState();
  const { state: profileState, dispatch } = useProfile();
  const { state: connection } = useConnection();
  const navigate = useNavigate();

  const activeViewList = () => viewList(splitEffects(profileState.profile.effectSets), view);
  const [working, setWorking] = useState<UiEffect[]>(() => state.effectSets ?? activeViewList());
  // Switching the effect hands the working list over in the navigation state.
  useEffect(() => {
    if (state.effectSets) setWorking(state.effectSets);
  }, [state.effectSets]);

  const split = state.effectsZoneModel ?? splitEffects(profileState.profile.effectSets);

  const switchTo = (next: string) => {
    void navigate({
      to: '/effects/tune-effect/$view/$effectName/',
      params: { view, effectName: next },
      state: { effectSets: working, effectsZoneModel: split, effectSetName, gain },
    });
  };

  const done = () => {
    const merged = replaceView(split, view, working);
    dispatch({ type: 'UPDATE_EFFECT_SETS', payload: merged });
    if (connection.isConnected) {
      invoke('load_current_effect', { effects: merged, gain }).catch((error: unknown) =>
        console.error('load_current_effect:', error),
      );
    }
    void navigate({ to: '/effects/$view/', params: { view }, state: { effectSetName, gain } });
  };

  return (
    <div data-testid="TuneEffectPage">
      <ComponentsBackground>
        <PageTitle>{effectLabel(effectName) ?? effectName}</PageTitle>
        <PageSubTitle>Switch effect</PageSubTitle>
        <SelectField
          value={effectLabel(effectName) ? effectName : undefined}
          placeholder="Choose Effect"
          label="Choose Effect"
          options={EFFECTS.map(({ id, label }) => ({ value: id, label }))}
          onValueChange={switchTo}
        />
        <div className="mt-2 flex flex-col gap-4">
          {CORNERS.map((corner) => {
            const percent = Math.round(cornerAmplitude(working, effectName, view, corner));
            return (
              <section key={corner} data-testid={`corner-${corner}`}>
                <ComponentHeading>{CORNER_HEADINGS[corner]}</ComponentHeading>
                <div className="mt-2 flex items-center gap-4">
                  <EffectIcon zoneIntensity={percent} disabled />
                  <div className="flex-1">
                    {/* Every change counts as it happens; releasing the slider adds nothing. */}
                    <PercentSlider
                      value={percent}
                      label={CORNER_HEADINGS[corner]}
                      onChange={(value) =>
                        setWorking((list) => setCornerAmplitude(list, effectName, view, corner, value))
                      }
                      onCommit={() => {}}
                    />
                  </div>
                </div>
              </section>
            );
          })}
        </div>
        <div className="mt-6 flex justify-end gap-4">
          <TextButton title="Reset" onClick={() => setWorking(activeViewList())} />
          <ContainedButton title="Done" onClick={done} />
        </div>
      </ComponentsBackground>
    </div>
  );
}
