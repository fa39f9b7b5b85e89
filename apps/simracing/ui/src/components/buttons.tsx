import type { ButtonHTMLAttributes, ReactNode } from 'react';
import { cx } from './layout';

type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'title'> & { title: string };

/** Small outlined button with a title and an optional trailing icon. */
export function OutlineButton({ title, icon, className, ...rest }: ButtonProps & { icon?: ReactNode }) {
  return (
    <button
      type="button"
      className={cx(
        'inline-flex items-center gap-2 rounded-lg border border-primaryDark-curiousBlue px-3 py-1.5 text-sm font-bold text-primaryDark-jordyBlue hover:bg-transparency-white10 disabled:cursor-not-allowed disabled:border-neutralColors-outerSpace disabled:text-neutralColors-paleSky',
        className,
      )}
      {...rest}
    >
      {title}
      {icon}
    </button>
  );
}

/** Filled button with a title and optional children (a spinner). */
export function ContainedButton({ title, children, className, ...rest }: ButtonProps) {
  return (
    <button
      type="button"
      className={cx(
        'inline-flex items-center justify-center gap-2 rounded-lg bg-primaryDark-curiousBlue px-5 py-2.5 font-bold text-neutralColors-white hover:bg-primaryDark-denim disabled:cursor-not-allowed disabled:bg-neutralColors-outerSpace disabled:text-neutralColors-paleSky',
        className,
      )}
      {...rest}
    >
      {children}
      {title}
    </button>
  );
}

/** Link-styled button with a title. */
export function TextButton({ title, className, ...rest }: ButtonProps) {
  return (
    <button
      type="button"
      className={cx(
        'text-sm font-bold text-primaryDark-jordyBlue underline-offset-4 hover:underline disabled:text-neutralColors-paleSky',
        className,
      )}
      {...rest}
    >
      {title}
    </button>
  );
}

/** Square icon button; highlighted when `isFav`. */
export function IconButton({
  children,
  isFav = false,
  className,
  ...rest
}: ButtonHTMLAttributes<HTMLButtonElement> & { isFav?: boolean }) {
  return (
    <button
      type="button"
      data-fav={isFav || undefined}
      className={cx(
        'inline-flex h-9 w-9 items-center justify-center rounded-lg border disabled:cursor-not-allowed disabled:opacity-40',
        isFav
          ? 'border-warning-yellow bg-warning-yellow/15 text-warning-yellow'
          : 'border-neutralColors-outerSpace text-neutralColors-athensGray hover:bg-transparency-white10',
        className,
      )}
      {...rest}
    >
      {children}
    </button>
  );
}

/** A turning ring, for work in progress. */
export function Spinner({ className }: { className?: string }) {
  return (
    <span
      role="progressbar"
      aria-label="Loading"
      className={cx(
        'inline-block h-5 w-5 animate-spin rounded-full border-2 border-neutralColors-white border-t-transparent',
        className,
      )}
    />
  );
}
