// The buttons of the recording page: what each one invokes when it shows "Start" and "Stop".

export interface Call {
  command: string;
  args?: Record<string, unknown>;
}

export interface RecordingRow {
  name: string;
  start: Call;
  stop: Call;
}

const replay = (fileName: string): Call => ({ command: 'effect_profile_test', args: { fileName } });
const stopReplay: Call = { command: 'stop_telemetry_replay' };

export const RECORDING_ROW: RecordingRow = {
  name: 'recording',
  start: { command: 'start_telemetry_recording' },
  stop: { command: 'stop_telemetry_recording' },
};

export const PLAYING_ROW: RecordingRow = {
  name: 'playing',
  start: { command: 'start_telemetry_replay' },
  stop: stopReplay,
};

// One row per built-in test recording; the file names are those the program ships.
export const TEST_RECORDING_ROWS: RecordingRow[] = [
  { name: 'Engine', start: replay('Engine'), stop: stopReplay },
  { name: 'ABS', start: replay('ABS'), stop: stopReplay },
  { name: 'Gearshift', start: replay('Gearshift'), stop: stopReplay },
  { name: 'RoadFeel', start: replay('Road Feel'), stop: stopReplay },
  { name: 'WheelSlip', start: replay('WheelSlip'), stop: stopReplay },
];
