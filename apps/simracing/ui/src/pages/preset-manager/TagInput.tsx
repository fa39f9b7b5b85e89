import { useRef, useState, type KeyboardEvent } from 'react';
import { X } from 'lucide-react';
import { commitTag, MAX_TAGS } from '../../logic/tags';
import { MAX_FIELD_LENGTH } from '../../logic/presetForm';
import clearImage from '../../assets/clear.svg';

/**
 * The tag field: a blank or Enter adds the typed word as a tag, Backspace in the empty field
 * removes the last tag; full at ten tags.
 */
export function TagInput({ tags, onChange }: { tags: string[]; onChange: (tags: string[]) => void }) {
  const [text, setText] = useState('');
  const row = useRef<HTMLDivElement>(null);
  const full = tags.length >= MAX_TAGS;

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if ((event.key === ' ' || event.key === 'Enter') && !full) {
      event.preventDefault();
      onChange(commitTag(tags, text));
      setText('');
      requestAnimationFrame(() => row.current?.scrollTo?.({ left: row.current.scrollWidth }));
    } else if (event.key === 'Backspace' && text === '' && tags.length > 0) {
      onChange(tags.slice(0, -1));
    }
  };

  return (
    <div className="flex items-center gap-2 rounded-md bg-neutralColors-gunmetal px-3 py-2" data-testid="tag-input">
      <div ref={row} className="flex max-w-[60%] gap-1 overflow-x-auto" data-testid="tags">
        {tags.map((tag, index) => (
          <span
            key={`${index}-${tag}`}
            className="group flex shrink-0 items-center gap-1 rounded bg-neutralColors-outerSpace px-2 py-0.5 text-sm"
          >
            {tag}
            <button
              type="button"
              aria-label={`Remove ${tag}`}
              className="hidden group-hover:inline"
              onClick={() => onChange(tags.filter((_, i) => i !== index))}
            >
              <X size={12} />
            </button>
          </span>
        ))}
      </div>
      <input
        className="min-w-0 flex-1 bg-transparent font-plex outline-none"
        placeholder="Tag"
        maxLength={MAX_FIELD_LENGTH}
        disabled={full}
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
      />
      {tags.length > 0 && (
        <img
          src={clearImage}
          alt="Clear"
          className="h-4 w-4 cursor-pointer"
          onClick={() => {
            onChange([]);
            setText('');
          }}
        />
      )}
    </div>
  );
}
