// jsdom has no canvas to draw on: every suite's charts are this stand-in, which shows the chart's
// data and whether its time axis is labelled, what the tests look at.
interface LineProps {
  data: { datasets: { label: string; data: unknown[] }[] };
  options: { scales: { x: { ticks: { display: boolean } } } };
}

export const Line = ({ data, options }: LineProps) => (
  <output data-label={data.datasets[0].label} data-time-labels={String(options.scales.x.ticks.display)}>
    {JSON.stringify(data.datasets[0].data)}
  </output>
);
