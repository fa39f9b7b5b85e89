export function GraphPage() {
  return <div data-testid="GraphPage" />;
}
