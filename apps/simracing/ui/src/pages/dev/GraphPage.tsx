import { useEffect, useState } from 'react';
import { invoke } from '../../bridge';
import { chartLabel, GRAPH_EVENTS, initiallyChecked } from '../../logic/charts';
import { OscillatorChart } from './OscillatorChart';

/** Developer page: one chart per chosen oscillator event, two per row. */
export function GraphPage() {
  const [checked, setChecked] = useState(() => new Set(GRAPH_EVENTS.filter(initiallyChecked)));
  // The heading carries the shell's name, the product name on the window's title bar.
  const [appName, setAppName] = useState('');
  useEffect(() => {
    invoke<string>('plugin:app|name').then(setAppName, (error: unknown) => console.error('app name:', error));
  }, []);
  const toggle = (eventName: string) =>
    setChecked((current) => {
      const next = new Set(current);
      if (!next.delete(eventName)) next.add(eventName);
      return next;
    });

  return (
    <div data-testid="GraphPage" className="p-8">
      <h1 className="font-figtree text-2xl">{appName === '' ? 'Graph View' : `${appName} Graph View`}</h1>
      <fieldset className="my-4 flex flex-wrap gap-4 font-plex">
        {GRAPH_EVENTS.map((eventName) => (
          <label key={eventName} className="flex items-center gap-2">
            <input type="checkbox" checked={checked.has(eventName)} onChange={() => toggle(eventName)} />
            {chartLabel(eventName)}
          </label>
        ))}
      </fieldset>
      {/* Opaque, so that the chair drawing behind the page never shows through the charts. */}
      <div className="grid grid-cols-2 gap-4 bg-neutralColors-blackPearl" data-testid="graph-charts">
        {GRAPH_EVENTS.filter((eventName) => checked.has(eventName)).map((eventName) => (
          <OscillatorChart key={eventName} eventName={eventName} />
        ))}
      </div>
    </div>
  );
}
