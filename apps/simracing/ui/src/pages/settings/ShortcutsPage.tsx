export function ShortcutsPage() {
  return <div data-testid="ShortcutsPage" />;
}
