import { useState } from 'react';
import * as Slider from '@radix-ui/react-slider';
import { parsePercent } from '../logic/percent';
import { cx } from './layout';

/**
 * Slider 0..100 with its value as "N%" beside it. Double-click on the value opens a field:
 * Enter sets and commits the typed number (rounded, limited to 0..100; text that is not a number
 * changes nothing), Escape closes it and commits the value unchanged, leaving it closes it.
 * `onChange` follows the drag; `onCommit` runs on release.
 */
export function PercentSlider({
  value,
  onChange,
  onCommit,
  disabled = false,
  label,
}: {
  value: number;
  onChange: (value: number) => void;
  onCommit: (value: number) => void;
  disabled?: boolean;
  label?: string;
}) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState('');

  return (
    <div className={cx('flex items-center gap-4', disabled && 'opacity-40')}>
      <Slider.Root
        className="relative flex h-5 flex-1 touch-none select-none items-center"
        min={0}
        max={100}
        step={1}
        value={[value]}
        disabled={disabled}
        onValueChange={([next]) => onChange(next)}
        onValueCommit={([next]) => onCommit(next)}
      >
        <Slider.Track className="relative h-1.5 grow rounded-full bg-neutralColors-outerSpace">
          <Slider.Range className="absolute h-full rounded-full bg-primaryDark-curiousBlue" />
        </Slider.Track>
        <Slider.Thumb
          aria-label={label}
          className="block h-5 w-5 rounded-full border-2 border-primaryDark-curiousBlue bg-neutralColors-white focus:outline-none focus-visible:ring-2 focus-visible:ring-primaryDark-jordyBlue"
        />
      </Slider.Root>
      {editing ? (
        <input
          autoFocus
          aria-label={label ? `${label} value` : 'value'}
          inputMode="numeric"
          maxLength={3}
          value={text}
          onChange={(event) => setText(event.target.value)}
          onBlur={() => setEditing(false)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              const typed = parsePercent(text);
              setEditing(false);
              if (typed !== null) {
                onChange(typed);
                onCommit(typed);
              }
            } else if (event.key === 'Escape') {
              setEditing(false);
              onCommit(value);
            }
          }}
          className="w-14 rounded border border-primaryDark-curiousBlue bg-neutralColors-blackPearl px-1 text-right"
        />
      ) : (
        <span
          data-testid="percent-value"
          className="w-14 cursor-text text-right font-bold tabular-nums"
          onDoubleClick={() => {
            if (disabled) return;
            setText(String(value));
            setEditing(true);
          }}
        >
          {value}%
        </span>
      )}
    </div>
  );
}
