import type { InputHTMLAttributes } from 'react';
import clearImage from '../assets/clear.svg';
import { cx } from './layout';

/** Text field with a clear image, shown while it is not empty. */
export function CustomInput({
  value,
  onValueChange,
  className,
  ...rest
}: Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange'> & {
  value: string;
  onValueChange: (value: string) => void;
}) {
  return (
    <div className={cx('relative flex items-center', className)}>
      <input
        type="text"
        value={value}
        onChange={(event) => onValueChange(event.target.value)}
        className="w-full rounded-lg border border-neutralColors-outerSpace bg-neutralColors-blackPearl px-3 py-2 pr-9 text-neutralColors-white placeholder:text-neutralColors-paleSky focus:border-primaryDark-curiousBlue focus:outline-none"
        {...rest}
      />
      {value !== '' && (
        <button
          type="button"
          className="absolute right-2 text-neutralColors-silver"
          onClick={() => onValueChange('')}
        >
          <img src={clearImage} alt="Clear" className="h-[18px] w-[18px]" />
        </button>
      )}
    </div>
  );
}
