import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from '@tanstack/react-router';
import { Copy, Download, Pencil, Plus, Star, Trash2 } from 'lucide-react';
import { invoke, listen } from '../../bridge';
import { images } from '../../brand';
import { gameInfo } from '../../games';
import {
  BesidePanel,
  ComponentHeading,
  ComponentsBackground,
  CreatedPreset,
  DisplayActionPopup,
  FlexRowContainer,
  GreenPopup,
  IconButton,
  IconRowContainer,
  InterceptionOverlay,
  OutlineButton,
  PageSubTitle,
  PageTitle,
  PercentSlider,
  PresetContainer,
  PresetInfoContainer,
  RedPopup,
  SearchInputField,
  SelectField,
  SwitchFavouriteIcon,
  UpdateDialogPopup,
} from '../../components';
import {
  customFallback,
  customPresets,
  effectSetNameFor,
  filterPresets,
  isBuiltInKind,
  listedActivePreset,
  newPreset,
  PRESET_KIND_LABELS,
  shownKind,
  shownPreset,
} from '../../logic/presets';
import {
  ACTIVE_EFFECT_SET,
  COMPETITIVE,
  CUSTOM,
  IMMERSIVE,
  PROFILE_NAME,
  readPresetKind,
  type PresetKind,
} from '../../storage';
import { useAppUpdate } from '../../stores/appUpdate';
import { useEffectsPage } from '../../stores/effectsPage';
import { useGameId } from '../../stores/gameId';
import { useIntensity } from '../../stores/intensity';
import { useProfile } from '../../stores/profile';
import { emptyProfile, type GainSettingsData, type ProfileV2, type UserSettings } from '../../types';
import { useEffectsShortcut } from './useEffectsShortcut';
import { useUpdateCheck } from './useUpdateCheck';

const KIND_OPTIONS = ([IMMERSIVE, COMPETITIVE, CUSTOM] as PresetKind[]).map((kind) => ({
  value: kind,
  label: PRESET_KIND_LABELS[kind],
}));

function logError(what: string) {
  return (error: unknown) => console.error(what, error);
}

/** The stored presets; null when they could not be listed. */
async function loadProfiles(): Promise<ProfileV2[] | null> {
  try {
    return (await invoke<ProfileV2[]>('load_profiles')) ?? [];
  } catch (error) {
    console.error('Error loading profiles: ', error);
    return null;
  }
}

/** The stored settings; null when they could not be read. */
async function loadSettings(): Promise<UserSettings | null> {
  try {
    return await invoke<UserSettings>('load_effect_settings');
  } catch (error) {
    console.error('load_effect_settings:', error);
    return null;
  }
}

const UNREAD_SETTINGS: UserSettings = { effectSetName: '', gain: { seat: 0, backrest: 0 } };

function saveSettings(effectSetName: string, gain: GainSettingsData) {
  return invoke('save_effect_settings', { effectsSettings: { effectSetName, gain } }).catch(
    logError('save_effect_settings:'),
  );
}

/** "General Setup": the active preset, the two gains, the preset kinds and the custom presets. */
export function HomePage() {
  const navigate = useNavigate();
  const { state: profileState, dispatch: setProfile } = useProfile();
  const { state: intensity, dispatch: setIntensity } = useIntensity();
  const { gameId, showPopup, setShowPopup } = useGameId();
  const { state: update, dispatch: setUpdate } = useAppUpdate();
  const { dispatch: setEffectsImage } = useEffectsPage();

  const [loaded, setLoaded] = useState(false);
  const [presets, setPresets] = useState<ProfileV2[]>([]);
  const [kind, setKind] = useState<PresetKind>(readPresetKind);
  const [search, setSearch] = useState('');
  const [favouritesOnly, setFavouritesOnly] = useState(false);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [exportedPath, setExportedPath] = useState<string | null>(null);
  const [releaseNoticeClosed, setReleaseNoticeClosed] = useState(false);

  useEffectsShortcut();
  useUpdateCheck();

  const reloadPresets = useCallback(async () => setPresets((await loadProfiles()) ?? []), []);

  useEffect(() => {
    let alive = true;
    (async () => {
      const [listed, read] = await Promise.all([loadProfiles(), loadSettings()]);
      if (!alive) return;
      const profiles = listed ?? [];
      const settings = read ?? UNREAD_SETTINGS;
      setPresets(profiles);
      setIntensity({
        type: 'INITIAL_INTENSITY',
        payload: { seatIntensity: settings.gain.seat, backIntensity: settings.gain.backrest },
      });
      if (readPresetKind() !== CUSTOM) {
        setProfile({ type: 'ACTIVE_PROFILE', payload: listedActivePreset(profiles, settings.effectSetName) });
        return;
      }
      const named = customPresets(profiles).find((p) => p.profileName === settings.effectSetName);
      if (named) {
        setProfile({ type: 'ACTIVE_PROFILE', payload: named });
        return;
      }
      // "Custom" whose stored name is no listed preset (its file is gone, or the name is empty):
      // the page shows and plays what choosing "Custom" would. Settings that could not be read
      // are not overwritten, nor by Immersive when the presets could not be listed.
      const fallback = customFallback(profiles);
      setProfile({ type: 'ACTIVE_PROFILE', payload: fallback ?? emptyProfile() });
      const name = fallback?.profileName ?? IMMERSIVE;
      if (fallback) localStorage.setItem(PROFILE_NAME, name);
      if (read && listed && name !== read.effectSetName) void saveSettings(name, read.gain);
    })()
      .catch((error: unknown) => console.error('Error loading profiles: ', error))
      .finally(() => {
        if (alive) setLoaded(true);
      });
    return () => {
      alive = false;
    };
  }, [setIntensity, setProfile]);

  useEffect(
    () =>
      listen<string>('download_profile', (path) => {
        if (typeof path === 'string' && path !== '') setExportedPath(path);
      }),
    [],
  );

  if (!loaded) return null;

  const looks = shownKind(kind, profileState.profile);
  const shown = shownPreset(looks, profileState.profile, gameId);
  const builtIn = isBuiltInKind(looks);
  const gain = { seat: intensity.seatIntensity, backrest: intensity.backIntensity };

  const openEffects = (view: 'seat' | 'back') => {
    setEffectsImage({ type: 'SET_EFFECTS_PAGE_IMAGE', payload: view === 'seat' ? 'effectSeat' : 'effectBack' });
    void navigate({
      to: '/effects/$view/',
      params: { view },
      state: { effectSetName: shown.profileName, gain },
    });
  };

  const chooseKind = (chosen: string) => {
    const next = chosen as PresetKind;
    setKind(next);
    localStorage.setItem(ACTIVE_EFFECT_SET, next);
    if (next !== CUSTOM) {
      void saveSettings(next, gain);
      return;
    }
    const preset = customFallback(presets);
    setProfile({ type: 'ACTIVE_PROFILE', payload: preset ?? emptyProfile() });
    void saveSettings(preset?.profileName ?? IMMERSIVE, gain);
  };

  const pick = (preset: ProfileV2) => {
    setProfile({ type: 'ACTIVE_PROFILE', payload: preset });
    void saveSettings(preset.profileName, gain);
    localStorage.setItem(PROFILE_NAME, preset.profileName);
  };

  const toggleFavourite = async () => {
    const flipped = { ...shown, isFavourite: !shown.isFavourite };
    setProfile({ type: 'ACTIVE_PROFILE', payload: flipped });
    try {
      await invoke('update_profile', { profile: flipped });
    } catch (error) {
      console.error('update_profile:', error);
    }
    await reloadPresets();
  };

  // The deleted preset is the shown one. Once its file is gone, the page picks what choosing
  // "Custom" would pick from the presets left, Immersive when none is left. When the presets
  // cannot be listed again, it neither knows what is left nor whether the file is gone: the
  // preset stays shown and nothing stored changes.
  const deletePreset = async () => {
    const deleted = shown.profileName;
    setConfirmDelete(false);
    try {
      await invoke('delete_profile', { profileName: deleted });
    } catch (error) {
      console.error('delete_profile:', error);
    }
    const profiles = await loadProfiles();
    setPresets(profiles ?? []);
    if (profiles === null) return;
    const kept = profiles.find((p) => p.profileName === deleted);
    if (kept) {
      setProfile({ type: 'ACTIVE_PROFILE', payload: kept });
      return;
    }
    if (localStorage.getItem(PROFILE_NAME) === deleted) localStorage.removeItem(PROFILE_NAME);
    const fallback = customFallback(profiles);
    if (fallback) {
      pick(fallback);
      return;
    }
    setProfile({ type: 'ACTIVE_PROFILE', payload: emptyProfile() });
    void saveSettings(IMMERSIVE, gain);
  };

  const game = gameInfo(gameId);
  const listed = filterPresets(presets, search, favouritesOnly);

  return (
    <div className="relative">
      <InterceptionOverlay />
      <ComponentsBackground>
        <PageTitle>General Setup</PageTitle>
        {/* The delete and export cards stand beside the preset box whose buttons open them, one
            below the other when both are open. */}
        <div className="relative">
          <PresetContainer>
            <FlexRowContainer>
              <PresetInfoContainer game={shown.game} title={shown.profileName} author={shown.author} />
            </FlexRowContainer>
            <FlexRowContainer>
              <IconRowContainer>
                <IconButton
                  aria-label="Edit"
                  disabled={builtIn}
                  onClick={() => void navigate({ to: '/preset-manager/', state: { ...shown } })}
                >
                  <Pencil size={18} />
                </IconButton>
                <IconButton
                  aria-label="Favourite"
                  isFav={shown.isFavourite}
                  disabled={builtIn}
                  onClick={() => void toggleFavourite()}
                >
                  <Star size={18} className={shown.isFavourite ? 'fill-current' : undefined} />
                </IconButton>
                <IconButton
                  aria-label="Duplicate"
                  onClick={() =>
                    void navigate({ to: '/preset-manager/', state: { ...shown, profileName: '' } })
                  }
                >
                  <Copy size={18} />
                </IconButton>
                <IconButton
                  aria-label="Export"
                  onClick={() =>
                    invoke('download_profile', { profile: shown }).catch(logError('download_profile:'))
                  }
                >
                  <Download size={18} />
                </IconButton>
                <IconButton aria-label="Delete" disabled={builtIn} onClick={() => setConfirmDelete(true)}>
                  <Trash2 size={18} />
                </IconButton>
              </IconRowContainer>
              <OutlineButton
                title="create"
                icon={<Plus size={16} />}
                onClick={() => void navigate({ to: '/preset-manager/', state: newPreset() })}
              />
            </FlexRowContainer>
          </PresetContainer>
          {(confirmDelete || exportedPath !== null) && (
            <BesidePanel>
              {confirmDelete && (
                <RedPopup
                  title="Delete Preset"
                  description="Are you sure you want to delete this preset?"
                  buttonTitle="Yes"
                  textButtonTitle="Cancel"
                  onButtonClick={() => void deletePreset()}
                  onTextButtonClick={() => setConfirmDelete(false)}
                  onClose={() => setConfirmDelete(false)}
                />
              )}
              {exportedPath !== null && (
                <GreenPopup
                  title="Export successfull"
                  description="The preset was successfully exported to the folder"
                  textButtonTitle="Go to folder"
                  onTextButtonClick={() => {
                    invoke('open_folder', { path: exportedPath }).catch(logError('open_folder:'));
                    setExportedPath(null);
                  }}
                  onClose={() => setExportedPath(null)}
                />
              )}
            </BesidePanel>
          )}
        </div>

        <PageSubTitle>Haptic Feedback</PageSubTitle>
        <FlexRowContainer>
          <ComponentHeading>Seat Intensity</ComponentHeading>
          <OutlineButton title="adjust" disabled={builtIn} onClick={() => openEffects('seat')} />
        </FlexRowContainer>
        <PercentSlider
          label="Seat Intensity"
          value={intensity.seatIntensity}
          onChange={(value) =>
            setIntensity({ type: 'SEAT_INTENSITY', payload: { seatIntensity: value, isSeatActive: true } })
          }
          onCommit={(value) => {
            setIntensity({ type: 'SEAT_INTENSITY', payload: { seatIntensity: value, isSeatActive: false } });
            void saveSettings(effectSetNameFor(looks, shown), { ...gain, seat: value });
          }}
        />
        <FlexRowContainer>
          <ComponentHeading>Back Intensity</ComponentHeading>
          <OutlineButton title="adjust" disabled={builtIn} onClick={() => openEffects('back')} />
        </FlexRowContainer>
        <PercentSlider
          label="Back Intensity"
          value={intensity.backIntensity}
          onChange={(value) =>
            setIntensity({ type: 'BACK_INTENSITY', payload: { backIntensity: value, isBackActive: true } })
          }
          onCommit={(value) => {
            setIntensity({ type: 'BACK_INTENSITY', payload: { backIntensity: value, isBackActive: false } });
            void saveSettings(effectSetNameFor(looks, shown), { ...gain, backrest: value });
          }}
        />

        <PageSubTitle>Presets</PageSubTitle>
        <SelectField
          label="Preset kind"
          value={kind}
          onValueChange={chooseKind}
          placeholder="Immersive"
          options={KIND_OPTIONS}
        />
        {kind === CUSTOM && (
          <>
            <FlexRowContainer>
              <SearchInputField value={search} onValueChange={setSearch} />
              <SwitchFavouriteIcon
                favouritesOnly={favouritesOnly}
                onToggle={() => setFavouritesOnly((on) => !on)}
              />
            </FlexRowContainer>
            <div className="flex max-h-64 flex-col gap-1 overflow-y-auto" data-testid="preset-list">
              {listed.map((preset) => (
                <CreatedPreset
                  key={preset.profileName}
                  preset={preset}
                  selected={preset.profileName === shown.profileName}
                  onPick={pick}
                />
              ))}
            </div>
          </>
        )}
      </ComponentsBackground>

      {/* The notices stand at the right, over whatever is there, so that the panel keeps its size
          and place at every window width. Cards the user opened stand over them. */}
      <div className="absolute right-0 top-0 z-20 flex w-[360px] max-w-full flex-col gap-4">
        <DisplayActionPopup
          show={showPopup}
          image={game.tile}
          title={`${game.label} is running!`}
          description="Go to the actuator tuning to adjust the haptics to your likings."
          textButtonTitle={looks === CUSTOM ? 'Show me!' : undefined}
          onTextButtonClick={() => openEffects('seat')}
          onClose={() => setShowPopup(false)}
        />
        <DisplayActionPopup
          show={update.update !== null && !update.isAutoUpdateChecked && !releaseNoticeClosed}
          image={images.settingsIcon}
          title="New release out now!"
          description="Update to the latest version for the best performance."
          textButtonTitle="Update"
          onTextButtonClick={() => {
            setReleaseNoticeClosed(true);
            setUpdate({ type: 'SHOW_UPDATING_PROGRESS', payload: true });
          }}
          onClose={() => setReleaseNoticeClosed(true)}
        />
      </div>
      <UpdateDialogPopup />
    </div>
  );
}
