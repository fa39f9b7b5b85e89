export function PresetManagerPage() {
  return <div data-testid="PresetManagerPage" />;
}
