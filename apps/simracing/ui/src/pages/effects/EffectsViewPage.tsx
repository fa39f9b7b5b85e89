import { useEffect, useRef, useState } from 'react';
import { useNavigate } from '@tanstack/react-router';
import * as Tabs from '@radix-ui/react-tabs';
import { invoke, rejectionText } from '../../bridge';
import { useProfile } from '../../stores/profile';
import { useConnection } from '../../stores/connection';
import { useEffectsPage } from '../../stores/effectsPage';
import {
  BesidePanel,
  ComponentsBackground,
  ContainedButton,
  OutlineButton,
  PageSubTitle,
  PageTitle,
  RedPopup,
  Spinner,
  TextButton,
} from '../../components';
import {
  cornerAmplitudes,
  EFFECTS,
  isEffectOn,
  replaceView,
  splitEffects,
  switchEffect,
  viewList,
  type View,
} from '../../logic/zones';
import { SAVE_FAILED_TITLE, saveFailedDescription } from '../../logic/saveFailure';
import type { UiEffect } from '../../types';
import { EffectZoneIcon } from './EffectZoneIcon';
import { ToggleSwitch } from './ToggleSwitch';
import { useEffectsNavigation, usePathView } from './pageState';

/** Time between writing the preset and applying the effect set when saving. */
export const SAVE_APPLY_DELAY_MS = 1000;

const logError = (command: string) => (error: unknown) => console.error(`${command}:`, error);

/** Switches each effect on and off for one view of the seat; "Save" writes the active preset. */
export function EffectsViewPage() {
  const { view } = usePathView();
  const { effectSetName, gain } = useEffectsNavigation();
  const { state: profileState, dispatch } = useProfile();
  const { state: connection } = useConnection();
  const { dispatch: setImage } = useEffectsPage();
  const navigate = useNavigate();
  const [saving, setSaving] = useState(false);
  const [warning, setWarning] = useState(false);
  // Why the last "Save" was refused; the page stays open with a card that says so.
  const [saveFailure, setSaveFailure] = useState<string | null>(null);
  const saveTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  const profile = profileState.profile;
  const split = splitEffects(profile.effectSets);
  const list = viewList(split, view);

  // The active preset's effects go to the seat when the page opens and whenever the seat
  // connects; the latest preset and gains are read at that moment.
  const latest = useRef({ effects: profile.effectSets, gain });
  latest.current = { effects: profile.effectSets, gain };
  useEffect(() => {
    if (!connection.isConnected) return;
    invoke('load_current_effect', latest.current).catch(logError('load_current_effect'));
  }, [connection.isConnected]);

  useEffect(() => () => clearTimeout(saveTimer.current), []);

  const commit = (changed: UiEffect[]): UiEffect[] => {
    const merged = replaceView(split, view, changed);
    dispatch({ type: 'UPDATE_EFFECT_SETS', payload: merged });
    return merged;
  };

  const toggle = (effectName: string, on: boolean) => {
    const merged = commit(switchEffect(list, effectName, view, on));
    if (connection.isConnected) {
      invoke('load_current_effect', { effects: merged, gain }).catch(logError('load_current_effect'));
    }
  };

  const openView = (next: string) => {
    if (next === view) return;
    commit(list);
    setImage({ type: 'SET_EFFECTS_PAGE_IMAGE', payload: next === 'back' ? 'backTab' : 'seatTab' });
    void navigate({ to: '/effects/$view/', params: { view: next }, state: { effectSetName, gain } });
  };

  const tune = (effectName: string) => {
    void navigate({
      to: '/effects/tune-effect/$view/$effectName/',
      params: { view, effectName },
      state: { effectSets: list, effectsZoneModel: split, effectSetName, gain },
    });
  };

  // The preset is written first; only once that has succeeded, and at least a second after the
  // click, is the effect set applied and the page left. A refused write keeps the user here.
  const save = () => {
    setSaving(true);
    setSaveFailure(null);
    const merged = commit(list);
    const written = invoke('update_profile', { profile: { ...profile, effectSets: merged } }).then(
      () => true,
      (error: unknown) => {
        logError('update_profile')(error);
        clearTimeout(saveTimer.current);
        setSaving(false);
        setSaveFailure(rejectionText(error));
        return false;
      },
    );
    saveTimer.current = setTimeout(() => {
      void written.then((ok) => {
        if (!ok) return;
        invoke('set_current_effect_set', { effectSetName, gain })
          .then((result) => console.log('set_current_effect_set:', result), logError('set_current_effect_set'))
          .finally(() => void navigate({ to: '/' }));
      });
    }, SAVE_APPLY_DELAY_MS);
  };

  const leave = () => {
    if (!connection.isConnected) {
      void navigate({ to: '/' });
      return;
    }
    invoke('set_current_effect_set', { effectSetName, gain })
      .then((result) => console.log('set_current_effect_set:', result), logError('set_current_effect_set'))
      .finally(() => void navigate({ to: '/' }));
  };

  return (
    <div data-testid="EffectsViewPage">
      <ComponentsBackground>
        {/* The cards stand beside the panel, level with its title; both may be open at once. */}
        <div className="relative">
          <PageTitle>Effects</PageTitle>
          {(saveFailure !== null || warning) && (
            <BesidePanel>
              {saveFailure !== null && (
                <RedPopup
                  title={SAVE_FAILED_TITLE}
                  description={saveFailedDescription(saveFailure)}
                  showButtons={false}
                  onClose={() => setSaveFailure(null)}
                />
              )}
              {warning && (
                <RedPopup
                  title="Warning!"
                  description="Are you sure you want to leave without saving?"
                  buttonTitle="Yes"
                  textButtonTitle="Cancel"
                  onButtonClick={leave}
                  onTextButtonClick={() => setWarning(false)}
                  onClose={() => setWarning(false)}
                />
              )}
            </BesidePanel>
          )}
        </div>
        <PageSubTitle>Choose View</PageSubTitle>
        <Tabs.Root value={view} onValueChange={openView}>
          <Tabs.List className="flex gap-2" aria-label="Choose View">
            {(['back', 'seat'] as View[]).map((tab) => (
              <Tabs.Trigger
                key={tab}
                value={tab}
                className="flex-1 rounded-md px-4 py-2 text-sm data-[state=active]:bg-primaryDark-curiousBlue data-[state=inactive]:bg-neutralColors-gunmetal"
              >
                {tab === 'back' ? 'Back' : 'Seat'}
              </Tabs.Trigger>
            ))}
          </Tabs.List>
        </Tabs.Root>
        <PageSubTitle>Turn effects on/off</PageSubTitle>
        <ul className="flex flex-col gap-3">
          {EFFECTS.map(({ id, label }) => {
            const on = isEffectOn(list, id);
            return (
              <li key={id} className="flex items-center gap-4" data-testid={`effect-${id}`}>
                <EffectZoneIcon amplitudes={cornerAmplitudes(list, id, view)} />
                <span className="flex-1 font-plex">{label}</span>
                {on && <OutlineButton title="Tune" onClick={() => tune(id)} />}
                <ToggleSwitch checked={on} onCheckedChange={(checked) => toggle(id, checked)} label={label} />
              </li>
            );
          })}
        </ul>
        <div className="mt-6 flex justify-end gap-4">
          <TextButton title="Cancel" onClick={() => setWarning(true)} />
          <ContainedButton title={saving ? 'Saving' : 'Save'} onClick={save} disabled={saving}>
            {saving && <Spinner />}
          </ContainedButton>
        </div>
      </ComponentsBackground>
    </div>
  );
}
