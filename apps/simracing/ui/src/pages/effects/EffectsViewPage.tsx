export function EffectsViewPage() {
  return <div data-testid="EffectsViewPage" />;
}
