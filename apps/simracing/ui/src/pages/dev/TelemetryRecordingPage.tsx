import { useState } from 'react';
import { invoke } from '../../bridge';
import { ComponentsBackground, ContainedButton, PageSubTitle, PageTitle } from '../../components';
import { PLAYING_ROW, RECORDING_ROW, TEST_RECORDING_ROWS, type RecordingRow } from './recordingRows';

/**
 * A button that shows "Start" or "Stop" from its own flag, flips the flag and invokes the row's
 * command. A failing command is left to the page's unhandled-rejection report, and the flag
 * stays flipped.
 */
function StartStopButton({ row }: { row: RecordingRow }) {
  const [running, setRunning] = useState(false);
  const click = () => {
    setRunning(!running);
    const { command, args } = running ? row.stop : row.start;
    void invoke(command, args);
  };
  return <ContainedButton title={running ? 'Stop' : 'Start'} onClick={click} />;
}

function Row({ subtitle, row }: { subtitle: string; row: RecordingRow }) {
  return (
    <div className="flex items-center justify-between gap-4">
      <PageSubTitle>{subtitle}</PageSubTitle>
      <StartStopButton row={row} />
    </div>
  );
}

/** Developer page: record live telemetry, replay a recording or a built-in test recording. */
export function TelemetryRecordingPage() {
  return (
    <div data-testid="TelemetryRecordingPage">
      <ComponentsBackground>
        <PageTitle>Telemetry Recording</PageTitle>
        <Row subtitle="Start/Stop Recording" row={RECORDING_ROW} />
        <PageTitle>Play Recording</PageTitle>
        <Row subtitle="Start/Stop Playing" row={PLAYING_ROW} />
        <PageTitle>Play Effects</PageTitle>
        {TEST_RECORDING_ROWS.map((row) => (
          <Row key={row.name} subtitle={`Play ${row.name}`} row={row} />
        ))}
      </ComponentsBackground>
    </div>
  );
}
