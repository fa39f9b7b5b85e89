export function SupportPage() {
  return <div data-testid="SupportPage" />;
}
