// The tag field of the preset form: a blank or Enter turns the typed text into a tag.

export const MAX_TAGS = 10;

// The tags after the typed text has been committed; the text is dropped when it is blank or when
// the tag list is full.
export function commitTag(tags: readonly string[], text: string): string[] {
  const tag = text.trim();
  if (tag === '' || tags.length >= MAX_TAGS) return [...tags];
  return [...tags, tag];
}
