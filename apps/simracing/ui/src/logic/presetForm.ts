// The preset form's rules: which card a save attempt shows, what it sends, and when a card has
// served its purpose.

import { SAVE_FAILED_TITLE, saveFailedDescription, TITLE_TAKEN_REASON } from './saveFailure';

export type FormCard =
  | 'import'
  | 'validTitle'
  | 'title'
  | 'invalidTitle'
  | 'author'
  | 'game'
  | 'titleTaken'
  | 'titleLocked'
  | 'saveFailed';

export const FORM_CARDS: Record<FormCard, { title: string; description: string }> = {
  import: {
    title: 'Import failed',
    description:
      'You may have selected the wrong file type, or your file type may not be supported. Please try again.',
  },
  validTitle: {
    title: 'Please provide a valid title',
    description: 'Title cannot contain special characters like @, #, $, %, &, etc.',
  },
  title: { title: 'Title is Required', description: 'Please provide title.' },
  invalidTitle: {
    title: 'Invalid Title',
    description: 'Title Immersive or Competitive is not allowed.',
  },
  author: { title: 'Author is Required', description: "Please provide author's name." },
  game: { title: 'Game is Required', description: 'Please provide a game.' },
  titleTaken: {
    title: 'Title already taken',
    description: 'Please provide a different title name.',
  },
  titleLocked: {
    title: 'Title cannot be changed',
    description: "Please don't change the title during edit.",
  },
  // Shown with the program's reason (saveFailedDescription) when it has one.
  saveFailed: { title: SAVE_FAILED_TITLE, description: saveFailedDescription('') },
};

// Longest text the title, author and tag fields take.
export const MAX_FIELD_LENGTH = 25;

// The back end stores a preset in a file named after its title and refuses a name that is longer
// than this, or that is one of the device names the file system reserves, whatever its case.
// Imported presets can bring longer titles than the field lets a user type.
const MAX_TITLE_LENGTH = 100;
const RESERVED_NAMES = /^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$/i;

export interface PresetFields {
  profileName: string;
  author: string;
  game: string;
}

function checkTitle(profileName: string): FormCard | null {
  const title = profileName.trim();
  if (/[^A-Za-z0-9 ]/.test(profileName)) return 'validTitle';
  if (title === '') return 'title';
  if (title === 'Immersive' || title === 'Competitive') return 'invalidTitle';
  if (title.length > MAX_TITLE_LENGTH || RESERVED_NAMES.test(title)) return 'validTitle';
  return null;
}

// The checks in the order a user meets them; the first failure wins.
export function checkPreset(form: PresetFields): FormCard | null {
  const titleCard = checkTitle(form.profileName);
  if (titleCard) return titleCard;
  if (form.author.trim() === '') return 'author';
  if (form.game === '') return 'game';
  return null;
}

/**
 * Whether the cause of `card`, shown for the form `shownFor`, is mended in `form`: a check card
 * once its field passes its check, "Title already taken" once the title is another, "Title cannot
 * be changed" once the title is the handed-in one again. The import and save-failure cards stay
 * until the next import or save.
 */
export function isCardMended(
  card: FormCard,
  form: PresetFields,
  shownFor: PresetFields,
  handedInName: string | undefined,
): boolean {
  switch (card) {
    case 'validTitle':
    case 'title':
    case 'invalidTitle':
      return checkTitle(form.profileName) !== card;
    case 'author':
      return form.author.trim() !== '';
    case 'game':
      return form.game !== '';
    case 'titleTaken':
      return form.profileName !== shownFor.profileName;
    case 'titleLocked':
      return form.profileName === handedInName;
    case 'import':
    case 'saveFailed':
      return false;
  }
}

export type SaveDecision<T> =
  | { action: 'card'; card: FormCard }
  | { action: 'save'; profile: T }
  | { action: 'update'; profile: T };

// A preset handed in with a title is being edited (its title is its file name and cannot
// change); one handed in with an empty title is new. A new title is sent without the blanks
// around it, which the back end would refuse at its end and which no one can see at its start;
// every other field goes as it is.
export function decideSave<T extends PresetFields>(
  handedInName: string | undefined,
  form: T,
): SaveDecision<T> {
  if (handedInName === undefined || handedInName !== '') {
    if (handedInName !== form.profileName) return { action: 'card', card: 'titleLocked' };
    const card = checkPreset(form);
    return card ? { action: 'card', card } : { action: 'update', profile: form };
  }
  const card = checkPreset(form);
  if (card) return { action: 'card', card };
  return { action: 'save', profile: { ...form, profileName: form.profileName.trim() } };
}

// The card for a save the program refused with `reason`: "Title already taken" only for a new
// preset whose title is taken; any other refusal is shown with the program's own reason.
export function refusedSaveCard(action: 'save' | 'update', reason: string): FormCard {
  return action === 'save' && reason === TITLE_TAKEN_REASON ? 'titleTaken' : 'saveFailed';
}

export function previewTitle(form: PresetFields): string {
  return form.profileName !== '' ? `${form.game} ${form.profileName}` : 'Title';
}

export function previewAuthor(form: PresetFields): string {
  return form.author !== '' ? form.author : 'Author';
}
