/** A key combination as a row of key caps. */
export function ShortcutView({ keys }: { keys: string[] }) {
  return (
    <div className="flex gap-2">
      {keys.map((key) => (
        <kbd
          key={key}
          className="min-w-8 rounded-md border border-neutralColors-outerSpace bg-neutralColors-gunmetal px-2 py-1 text-center font-plex text-sm"
        >
          {key}
        </kbd>
      ))}
    </div>
  );
}
