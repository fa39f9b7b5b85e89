import { useEffect, useState } from 'react';
import { invoke, listen } from '../../bridge';

/** The program's state as the shell reports it: its answer to get_app_state and its events. */
export function HomePage() {
  const [answer, setAnswer] = useState<string>('…');
  const [lastEvent, setLastEvent] = useState<string>('none yet');
  useEffect(() => {
    invoke('get_app_state').then(
      (state) => setAnswer(JSON.stringify(state)),
      (error: unknown) => setAnswer(`error: ${JSON.stringify(error)}`),
    );
    return listen('app_state', (payload) => setLastEvent(JSON.stringify(payload)));
  }, []);
  return (
    <section className="p-8">
      <h1 className="font-figtree text-2xl">General Setup</h1>
      <p>
        get_app_state: <span data-testid="app-state">{answer}</span>
      </p>
      <p>
        app_state event: <span data-testid="app-state-event">{lastEvent}</span>
      </p>
    </section>
  );
}
