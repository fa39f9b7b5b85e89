import { useEffect, useState } from 'react';
import { useNavigate } from '@tanstack/react-router';
import { invoke, listen, rejectionText } from '../../bridge';
import { useNavigationState } from '../../navigation';
import {
  BesidePanel,
  ComponentHeading,
  ComponentsBackground,
  ContainedButton,
  CustomInput,
  OutlineButton,
  PageSubTitle,
  PageTitle,
  PresetContainer,
  PresetInfoContainer,
  RedPopup,
  SelectField,
  TextButton,
} from '../../components';
import { GAME_IDS, GAMES } from '../../games';
import {
  decideSave,
  FORM_CARDS,
  isCardMended,
  MAX_FIELD_LENGTH,
  previewAuthor,
  previewTitle,
  refusedSaveCard,
  type FormCard,
} from '../../logic/presetForm';
import { saveFailedDescription } from '../../logic/saveFailure';
import { emptyProfile, type ProfileV2 } from '../../types';
import { TagInput } from './TagInput';
import { presetFrom } from './presetFrom';

// Game ids sorted as text, each shown by its label.
const GAME_CHOICES = GAME_IDS.map((id) => ({ value: id, label: GAMES[id].label }));

// Which field each card stands beside.
const CARD_FIELD: Record<FormCard, 'import' | 'title' | 'author' | 'game'> = {
  import: 'import',
  validTitle: 'title',
  title: 'title',
  invalidTitle: 'title',
  titleTaken: 'title',
  titleLocked: 'title',
  saveFailed: 'title',
  author: 'author',
  game: 'game',
};

interface ShownCard {
  kind: FormCard;
  shownFor: ProfileV2;
  reason: string;
}

/** Creates, duplicates, edits and imports a preset. */
export function PresetManagerPage() {
  const state = useNavigationState();
  const navigate = useNavigate();
  // The preset handed in: a new one (empty title) unless the page was opened with one.
  const [handedIn] = useState<ProfileV2>(() => presetFrom(state));
  const [form, setForm] = useState<ProfileV2>(handedIn);
  // The card shown, with the form it was shown for and, for a refused save, the program's reason.
  const [card, setCard] = useState<ShownCard | null>(null);
  const show = (kind: FormCard, shownFor: ProfileV2, reason = '') => setCard({ kind, shownFor, reason });

  useEffect(
    () =>
      listen('import_profile', (payload) => {
        if (payload === 'JSON Error') {
          setCard({ kind: 'import', shownFor: emptyProfile(), reason: '' });
        } else if (typeof payload === 'object' && payload !== null) {
          setForm(presetFrom(payload));
          setCard(null);
        }
      }),
    [],
  );

  // A card closes by itself once the user has mended what it is about.
  useEffect(() => {
    setCard((current) =>
      current && isCardMended(current.kind, form, current.shownFor, handedIn.profileName) ? null : current,
    );
  }, [form, handedIn.profileName]);

  const set = (fields: Partial<ProfileV2>) => setForm((current) => ({ ...current, ...fields }));

  const save = async () => {
    const decision = decideSave(handedIn.profileName, form);
    if (decision.action === 'card') {
      show(decision.card, form);
      return;
    }
    const command = decision.action === 'update' ? 'update_profile' : 'save_profile';
    const refused = await invoke(command, { profile: decision.profile }).then(
      () => null,
      (error: unknown) => {
        console.error(`${command}:`, error);
        return rejectionText(error);
      },
    );
    if (refused === null) await navigate({ to: '/' });
    else show(refusedSaveCard(decision.action, refused), form, refused);
  };

  // The card stands to the right of the panel, level with the field it is about.
  const cardBeside = (field: (typeof CARD_FIELD)[FormCard]) =>
    card !== null && CARD_FIELD[card.kind] === field ? (
      <BesidePanel>
        <RedPopup
          title={FORM_CARDS[card.kind].title}
          description={
            card.kind === 'saveFailed' ? saveFailedDescription(card.reason) : FORM_CARDS[card.kind].description
          }
          showButtons={false}
          onClose={() => setCard(null)}
        />
      </BesidePanel>
    ) : null;

  return (
    <div data-testid="PresetManagerPage">
      <ComponentsBackground>
        <div className="relative flex items-center justify-between">
          <PageTitle>{handedIn.profileName === '' ? 'New Preset' : 'Edit Preset'}</PageTitle>
          <OutlineButton
            title="Import File"
            onClick={() =>
              invoke('import_profile').catch((error: unknown) => console.error('import_profile:', error))
            }
          />
          {cardBeside('import')}
        </div>
        <PageSubTitle>Details</PageSubTitle>
        <div className="flex flex-col gap-3">
          <div className="relative">
            <CustomInput
              placeholder="Title"
              maxLength={MAX_FIELD_LENGTH}
              value={form.profileName}
              onValueChange={(profileName) => set({ profileName })}
            />
            {cardBeside('title')}
          </div>
          <div className="relative">
            <CustomInput
              placeholder="Author"
              maxLength={MAX_FIELD_LENGTH}
              value={form.author}
              onValueChange={(author) => set({ author })}
            />
            {cardBeside('author')}
          </div>
          <div className="relative">
            <SelectField
              value={form.game === '' ? undefined : form.game}
              placeholder="Game"
              label="Game"
              options={GAME_CHOICES}
              onValueChange={(game) => set({ game })}
            />
            {cardBeside('game')}
          </div>
          <TagInput tags={form.tags} onChange={(tags) => set({ tags })} />
        </div>
        <PresetContainer>
          <ComponentHeading>Preview</ComponentHeading>
          <PresetInfoContainer game={form.game} title={previewTitle(form)} author={previewAuthor(form)} />
        </PresetContainer>
        <div className="mt-6 flex justify-end gap-4">
          <TextButton title="Cancel" onClick={() => void navigate({ to: '/' })} />
          <ContainedButton title="Save" onClick={() => void save()} />
        </div>
      </ComponentsBackground>
    </div>
  );
}
