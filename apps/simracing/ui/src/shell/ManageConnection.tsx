import { useEffect, useState } from 'react';
import { useRouterState } from '@tanstack/react-router';
import { Plug, RefreshCw, Unplug, Zap } from 'lucide-react';
import { useConnection } from '../stores/connection';
import { useOnBoarding } from '../stores/onBoarding';
import { cx } from '../components/layout';

export const RECONNECTING_MS = 5000;

/**
 * The badge's icon while not connected. Its hover lives and goes with it: a pointer over it when
 * the seat connects sees no "mouseleave", and the next unplug must show the red icon again.
 */
function ReconnectButton({ reconnecting, onClick }: { reconnecting: boolean; onClick: () => void }) {
  const [hover, setHover] = useState(false);
  let icon;
  if (reconnecting) icon = <RefreshCw size={18} className="animate-spin text-error-red" data-icon="reconnecting" />;
  else if (hover) icon = <Zap size={18} className="text-primaryDark-jordyBlue" data-icon="hover" />;
  else icon = <Unplug size={18} className="animate-glow text-error-red drop-shadow-[0_0_6px_rgb(240,82,82)]" data-icon="glow" />;
  return (
    <button
      type="button"
      aria-label="Reconnect"
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      onClick={onClick}
      className="flex items-center"
    >
      {icon}
    </button>
  );
}

/**
 * The connection badge. A click on its icon while not connected shows "Reconnecting ..." for 5 s;
 * it sends nothing, the connection service retries by itself. Hidden on the tour's first step.
 */
export function ManageConnection() {
  const { state } = useConnection();
  const { state: tour } = useOnBoarding();
  const path = useRouterState({ select: (s) => s.location.pathname });
  const [reconnecting, setReconnecting] = useState(false);

  useEffect(() => {
    if (!reconnecting) return;
    const timer = setTimeout(() => setReconnecting(false), RECONNECTING_MS);
    return () => clearTimeout(timer);
  }, [reconnecting]);

  if (path.startsWith('/on-boarding') && tour.currentStep === 1) return null;

  const connected = state.isConnected;
  const text = connected ? 'Seat Connected' : reconnecting ? 'Reconnecting ...' : 'No Connection';
  return (
    <div
      data-testid="connection-badge"
      className={cx(
        'flex items-center gap-3 rounded-xl bg-neutralColors-gunmetal px-4 py-2.5 text-sm font-bold',
        connected ? 'text-success-green' : 'text-neutralColors-athensGray',
      )}
    >
      {/* Connected, the icon only shows what the text says: there is nothing to press. */}
      {connected ? (
        <span aria-hidden className="flex items-center">
          <Plug size={18} className="text-success-green" data-icon="connected" />
        </span>
      ) : (
        <ReconnectButton reconnecting={reconnecting} onClick={() => setReconnecting(true)} />
      )}
      <span>{text}</span>
    </div>
  );
}
