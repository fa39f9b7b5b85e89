import { describe, expect, it } from 'vitest';
import { checkPreset, decideSave, FORM_CARDS, isCardMended, previewAuthor, previewTitle } from './presetForm';
import { commitTag, MAX_TAGS } from './tags';

const valid = { profileName: 'Night Race 2', author: 'Ana', game: 'ACC' };

describe('preset checks', () => {
  it.each([
    { name: 'letters, a blank and a digit', form: valid, card: null },
    { name: 'a hyphen', form: { ...valid, profileName: 'Night-Race 2' }, card: 'validTitle' },
    { name: 'an accented letter', form: { ...valid, profileName: 'Café' }, card: 'validTitle' },
    { name: 'a hyphen and no author', form: { ...valid, profileName: 'a-b', author: '' }, card: 'validTitle' },
    { name: 'three blanks', form: { ...valid, profileName: '   ' }, card: 'title' },
    { name: 'an empty title and no game', form: { ...valid, profileName: '', game: '' }, card: 'title' },
    { name: 'Immersive with blanks around it', form: { ...valid, profileName: ' Immersive ' }, card: 'invalidTitle' },
    { name: 'Competitive', form: { ...valid, profileName: 'Competitive' }, card: 'invalidTitle' },
    { name: 'a blank author', form: { ...valid, author: '  ' }, card: 'author' },
    { name: 'no game', form: { ...valid, game: '' }, card: 'game' },
    { name: 'a reserved device name', form: { ...valid, profileName: 'con' }, card: 'validTitle' },
    { name: 'a reserved device name with blanks', form: { ...valid, profileName: ' LPT1 ' }, card: 'validTitle' },
    { name: 'a device name inside a longer title', form: { ...valid, profileName: 'CON 2' }, card: null },
    { name: 'a 100 character title', form: { ...valid, profileName: 'a'.repeat(100) }, card: null },
    { name: 'a 101 character title', form: { ...valid, profileName: 'a'.repeat(101) }, card: 'validTitle' },
  ])('$name → $card', ({ form, card }) => {
    expect(checkPreset(form)).toBe(card);
  });
});

describe('a card closes once its cause is mended', () => {
  const shownFor = { profileName: 'Night-Race', author: '', game: '' };
  it.each([
    { card: 'validTitle', form: { ...shownFor, profileName: 'Night Race' }, mended: true },
    { card: 'validTitle', form: { ...shownFor, profileName: 'Night-Race 2' }, mended: false },
    { card: 'validTitle', form: { ...shownFor, profileName: '' }, mended: true },
    { card: 'title', form: { ...shownFor, profileName: '  ' }, mended: false },
    { card: 'title', form: { ...shownFor, profileName: 'N' }, mended: true },
    { card: 'invalidTitle', form: { ...shownFor, profileName: ' Immersive' }, mended: false },
    { card: 'invalidTitle', form: { ...shownFor, profileName: 'Immersive 2' }, mended: true },
    { card: 'author', form: { ...shownFor, author: ' ' }, mended: false },
    { card: 'author', form: { ...shownFor, author: 'Ana' }, mended: true },
    { card: 'game', form: shownFor, mended: false },
    { card: 'game', form: { ...shownFor, game: 'ACC' }, mended: true },
    { card: 'titleTaken', form: shownFor, mended: false },
    { card: 'titleTaken', form: { ...shownFor, author: 'Ana' }, mended: false },
    { card: 'titleTaken', form: { ...shownFor, profileName: 'Night Race 3' }, mended: true },
    { card: 'titleLocked', form: shownFor, mended: false },
    { card: 'titleLocked', form: { ...shownFor, profileName: 'Night' }, mended: true },
    { card: 'import', form: { ...shownFor, profileName: 'Night', game: 'AC' }, mended: false },
    { card: 'saveFailed', form: { ...shownFor, author: 'Ana' }, mended: false },
  ] as const)('$card for $form → $mended', ({ card, form, mended }) => {
    expect(isCardMended(card, form, shownFor, 'Night')).toBe(mended);
  });
});

describe('save decision', () => {
  it('edits a preset handed in with a title, refusing a changed title before any other check', () => {
    expect(decideSave('Old', { ...valid, profileName: 'New' })).toEqual({ action: 'card', card: 'titleLocked' });
    expect(decideSave('Old', { ...valid, profileName: 'bad-title', author: '' })).toEqual({
      action: 'card',
      card: 'titleLocked',
    });
    expect(decideSave(undefined, valid)).toEqual({ action: 'card', card: 'titleLocked' });
    expect(decideSave('Old', { ...valid, profileName: 'Old', author: '' })).toEqual({ action: 'card', card: 'author' });
    const form = { ...valid, profileName: 'Old', version: 2, isFavourite: true };
    expect(decideSave('Old', form)).toEqual({ action: 'update', profile: form });
  });

  it('saves a new preset after the checks, with its title trimmed and every other field as it is', () => {
    expect(decideSave('', { ...valid, game: '' })).toEqual({ action: 'card', card: 'game' });
    const form = { ...valid, profileName: ' Rain ', tags: ['wet'], version: 2, effectSets: [] };
    expect(decideSave('', form)).toEqual({ action: 'save', profile: { ...form, profileName: 'Rain' } });
  });

  it('has the texts of every card', () => {
    expect(FORM_CARDS.titleLocked).toEqual({
      title: 'Title cannot be changed',
      description: "Please don't change the title during edit.",
    });
    expect(FORM_CARDS.import.title).toBe('Import failed');
  });
});

describe('preview', () => {
  it.each([
    { form: valid, title: 'ACC Night Race 2', author: 'Ana' },
    { form: { profileName: '', author: '', game: 'AC' }, title: 'Title', author: 'Author' },
    { form: { profileName: 'X', author: '', game: '' }, title: ' X', author: 'Author' },
  ])('$form.profileName/$form.game → "$title" by "$author"', ({ form, title, author }) => {
    expect(previewTitle(form)).toBe(title);
    expect(previewAuthor(form)).toBe(author);
  });
});

describe('tags', () => {
  it.each([
    { tags: [], text: 'wet', result: ['wet'] },
    { tags: ['a'], text: '  night  ', result: ['a', 'night'] },
    { tags: ['a'], text: '   ', result: ['a'] },
    { tags: Array.from({ length: MAX_TAGS - 1 }, (_, i) => `t${i}`), text: 'last', result: [...Array.from({ length: MAX_TAGS - 1 }, (_, i) => `t${i}`), 'last'] },
    { tags: Array.from({ length: MAX_TAGS }, (_, i) => `t${i}`), text: 'eleventh', result: Array.from({ length: MAX_TAGS }, (_, i) => `t${i}`) },
  ])('commits "$text" onto $tags.length tags', ({ tags, text, result }) => {
    expect(commitTag(tags, text)).toEqual(result);
  });
});
