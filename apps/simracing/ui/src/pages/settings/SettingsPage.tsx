export function SettingsPage() {
  return <div data-testid="SettingsPage" />;
}
