import { useEffect, useRef, useState } from 'react';
import * as Dialog from '@radix-ui/react-dialog';
import { useNavigate, useRouterState } from '@tanstack/react-router';
import { ChevronRight, Compass, LifeBuoy, Menu, Settings, SlidersHorizontal } from 'lucide-react';
import { listen } from '../bridge';
import { images, showsLogo } from '../brand';
import { useConnection } from '../stores/connection';
import { useOnBoarding } from '../stores/onBoarding';
import { ManageConnection } from './ManageConnection';

/** Keeps the connection store in step with the "is_connected" event, for as long as the page lives. */
function useConnectionEvents() {
  const { dispatch } = useConnection();
  const last = useRef(false);
  useEffect(
    () =>
      listen<boolean>('is_connected', (connected) => {
        const value = connected === true;
        if (value === last.current) return;
        last.current = value;
        dispatch({ type: 'CONNECTION_STATUS', payload: value });
      }),
    [dispatch],
  );
}

/** The menu button with its sheet from the left, and the connection badge. */
export function DefaultSidemenu() {
  useConnectionEvents();
  const [open, setOpen] = useState(false);
  const navigate = useNavigate();
  const { dispatch: setStep } = useOnBoarding();
  const path = useRouterState({ select: (state) => state.location.pathname });

  const entries = [
    { title: 'SETUP', icon: SlidersHorizontal, go: () => navigate({ to: '/' }) },
    {
      title: 'ONBOARDING',
      icon: Compass,
      go: () => {
        setStep({ type: 'UPDATE_ONBOARDING_STEP', payload: 1 });
        return navigate({ to: '/on-boarding/' });
      },
    },
    { title: 'SETTINGS', icon: Settings, go: () => navigate({ to: '/settings/' }) },
    { title: 'SUPPORT', icon: LifeBuoy, go: () => navigate({ to: '/support/' }) },
  ];

  return (
    <div className="relative z-20 flex items-center gap-4 px-8 pt-6">
      <Dialog.Root open={open} onOpenChange={setOpen}>
        <Dialog.Trigger
          aria-label="Menu"
          disabled={path.includes('/effects/')}
          className="flex h-11 w-11 items-center justify-center rounded-xl bg-neutralColors-gunmetal text-neutralColors-white hover:bg-neutralColors-outerSpace disabled:cursor-not-allowed disabled:opacity-40"
        >
          <Menu size={22} />
        </Dialog.Trigger>
        <Dialog.Portal>
          <Dialog.Overlay className="fixed inset-0 z-40 bg-transparency-black50" />
          <Dialog.Content className="fixed inset-y-0 left-0 z-50 flex w-[340px] flex-col bg-neutralColors-gunmetal p-8 text-neutralColors-white shadow-2xl animate-slideIn">
            <Dialog.Title className="sr-only">Menu</Dialog.Title>
            <Dialog.Description className="sr-only">Pages of the program</Dialog.Description>
            {showsLogo(images.logo) && <img src={images.logo} alt="Logo" className="mb-10 h-10 self-start" />}
            <nav className="flex flex-col gap-2">
              {entries.map(({ title, icon: Icon, go }) => (
                <button
                  key={title}
                  type="button"
                  onClick={() => {
                    setOpen(false);
                    void go();
                  }}
                  className="flex items-center gap-4 rounded-lg px-3 py-3 text-left font-figtree font-bold tracking-wide hover:bg-transparency-white10"
                >
                  <Icon size={20} />
                  <span className="flex-1">{title}</span>
                  <ChevronRight size={18} />
                </button>
              ))}
            </nav>
            <img src={images.chair} alt="Seat" className="mt-auto w-full object-contain" />
          </Dialog.Content>
        </Dialog.Portal>
      </Dialog.Root>
      <ManageConnection />
    </div>
  );
}
