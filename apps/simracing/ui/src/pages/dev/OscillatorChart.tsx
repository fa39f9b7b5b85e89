import { useEffect, useState } from 'react';
import { Chart, LinearScale, LineElement, PointElement, Title } from 'chart.js';
import { Line } from 'react-chartjs-2';
import { listen } from '../../bridge';
import { appendPoint, chartLabel, payloadGain, type Point } from '../../logic/charts';

Chart.register(LinearScale, LineElement, PointElement, Title);

const HEIGHT_PX = 250;
const TEXT_COLOUR = 'rgb(205, 211, 216)';
const GRID_COLOUR = 'rgba(255, 255, 255, 0.1)';

const localTime = (value: number | string) => new Date(Number(value)).toLocaleTimeString();

/** The gain an oscillator reports in `eventName`, against the time each report arrived. */
export function OscillatorChart({ eventName }: { eventName: string }) {
  const [points, setPoints] = useState<Point[]>([]);

  useEffect(
    () =>
      listen(eventName, (payload) => {
        const gain = payloadGain(payload);
        if (gain !== null) setPoints((current) => appendPoint(current, { time: Date.now(), gain }));
      }),
    [eventName],
  );

  return (
    // The chart fills its cell, never narrower than 300 px, and is 250 px high.
    <div data-testid={`chart-${eventName}`} className="relative w-full min-w-[300px]" style={{ height: HEIGHT_PX }}>
      <Line
        data={{
          datasets: [
            {
              label: chartLabel(eventName),
              data: points.map(({ time, gain }) => ({ x: time, y: gain })),
              borderColor: 'rgb(75, 192, 192)',
              borderWidth: 1,
              pointRadius: 0,
            },
          ],
        }}
        options={{
          responsive: true,
          maintainAspectRatio: false,
          animation: false,
          color: TEXT_COLOUR,
          plugins: { title: { display: true, text: chartLabel(eventName), color: TEXT_COLOUR } },
          scales: {
            // An empty series has no times to show: its axis would only repeat the epoch.
            x: {
              type: 'linear',
              ticks: { display: points.length > 0, callback: localTime, color: TEXT_COLOUR },
              grid: { color: GRID_COLOUR },
            },
            y: { min: 0, max: 2, ticks: { color: TEXT_COLOUR }, grid: { color: GRID_COLOUR } },
          },
        }}
      />
    </div>
  );
}
