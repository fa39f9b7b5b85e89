import * as Switch from '@radix-ui/react-switch';

/** An on/off switch. */
export function ToggleSwitch({
  checked,
  onCheckedChange,
  label,
}: {
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
  label?: string;
}) {
  return (
    <Switch.Root
      checked={checked}
      onCheckedChange={onCheckedChange}
      aria-label={label}
      className="relative h-6 w-11 shrink-0 rounded-full bg-neutralColors-outerSpace transition-colors data-[state=checked]:bg-primaryDark-curiousBlue"
    >
      <Switch.Thumb className="block h-5 w-5 translate-x-0.5 rounded-full bg-neutralColors-white transition-transform data-[state=checked]:translate-x-[22px]" />
    </Switch.Root>
  );
}
