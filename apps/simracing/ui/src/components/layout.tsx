import type { ReactNode } from 'react';

interface Children {
  children?: ReactNode;
  className?: string;
}

const cx = (...names: (string | false | undefined)[]) => names.filter(Boolean).join(' ');

/** The panel that holds a page's content. */
export function ComponentsBackground({ children, className }: Children) {
  return (
    <section
      className={cx(
        'relative flex w-[560px] max-w-full flex-col gap-4 rounded-2xl bg-neutralColors-gunmetal/95 p-8 shadow-2xl',
        className,
      )}
    >
      {children}
    </section>
  );
}

export function PageTitle({ children, className }: Children) {
  return <h1 className={cx('font-figtree text-3xl font-bold', className)}>{children}</h1>;
}

export function PageSubTitle({ children, className }: Children) {
  return (
    <h2 className={cx('mt-2 font-figtree text-xl font-semibold text-neutralColors-athensGray', className)}>
      {children}
    </h2>
  );
}

export function ComponentHeading({ children, className }: Children) {
  return (
    <h3 className={cx('font-figtree text-base font-semibold text-neutralColors-silver', className)}>
      {children}
    </h3>
  );
}

export function FlexRowContainer({ children, className }: Children) {
  return <div className={cx('flex flex-row items-center justify-between gap-3', className)}>{children}</div>;
}

export function IconRowContainer({ children, className }: Children) {
  return <div className={cx('flex flex-row items-center gap-2', className)}>{children}</div>;
}

/** The framed preset box. */
export function PresetContainer({ children, className }: Children) {
  return (
    <div
      className={cx(
        'flex flex-col gap-3 rounded-xl border border-neutralColors-outerSpace bg-neutralColors-blackPearl/60 p-4',
        className,
      )}
    >
      {children}
    </div>
  );
}

export { cx };
