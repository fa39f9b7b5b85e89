export function TelemetryRecordingPage() {
  return <div data-testid="TelemetryRecordingPage" />;
}
