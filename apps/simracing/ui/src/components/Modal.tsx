import type { ReactNode } from 'react';
import * as AlertDialog from '@radix-ui/react-alert-dialog';

/** A modal that only its own buttons close: no Escape, no click outside. */
export function Modal({
  open,
  title,
  description,
  children,
  wide = false,
}: {
  open: boolean;
  title: string;
  description?: ReactNode;
  children: ReactNode;
  wide?: boolean;
}) {
  return (
    <AlertDialog.Root open={open}>
      <AlertDialog.Portal>
        <AlertDialog.Overlay className="fixed inset-0 z-40 bg-transparency-black50 backdrop-blur-sm" />
        <AlertDialog.Content
          onEscapeKeyDown={(event) => event.preventDefault()}
          className={`fixed left-1/2 top-1/2 z-50 flex max-h-[85vh] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 overflow-y-auto rounded-2xl bg-neutralColors-gunmetal p-8 text-neutralColors-white shadow-2xl animate-fadeIn ${wide ? 'w-[640px]' : 'w-[460px]'}`}
        >
          <AlertDialog.Title className="font-figtree text-2xl font-bold">{title}</AlertDialog.Title>
          <AlertDialog.Description asChild={typeof description !== 'string'} className="text-neutralColors-athensGray">
            {description ?? <span />}
          </AlertDialog.Description>
          {children}
        </AlertDialog.Content>
      </AlertDialog.Portal>
    </AlertDialog.Root>
  );
}
