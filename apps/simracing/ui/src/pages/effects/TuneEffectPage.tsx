export function TuneEffectPage() {
  return <div data-testid="TuneEffectPage" />;
}
