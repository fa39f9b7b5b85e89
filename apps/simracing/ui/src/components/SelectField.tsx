import * as Select from '@radix-ui/react-select';
import { Check, ChevronDown } from 'lucide-react';

export interface SelectOption {
  value: string;
  label: string;
}

/** A drop-down select over the accessible primitive, styled for the dark theme. */
export function SelectField({
  value,
  onValueChange,
  placeholder,
  options,
  label,
  disabled = false,
}: {
  value: string | undefined;
  onValueChange: (value: string) => void;
  placeholder: string;
  options: SelectOption[];
  label?: string;
  disabled?: boolean;
}) {
  return (
    <Select.Root value={value} onValueChange={onValueChange} disabled={disabled}>
      <Select.Trigger
        aria-label={label}
        className="flex w-full items-center justify-between rounded-lg border border-neutralColors-outerSpace bg-neutralColors-blackPearl px-3 py-2 text-left data-[placeholder]:text-neutralColors-paleSky"
      >
        <Select.Value placeholder={placeholder} />
        <Select.Icon>
          <ChevronDown size={18} />
        </Select.Icon>
      </Select.Trigger>
      <Select.Portal>
        <Select.Content
          position="popper"
          sideOffset={4}
          className="z-50 w-[var(--radix-select-trigger-width)] overflow-hidden rounded-lg border border-neutralColors-outerSpace bg-neutralColors-gunmetal text-neutralColors-white shadow-2xl"
        >
          <Select.Viewport className="p-1">
            {options.map((option) => (
              <Select.Item
                key={option.value}
                value={option.value}
                className="flex cursor-pointer items-center justify-between rounded-md px-3 py-2 outline-none data-[highlighted]:bg-transparency-white10"
              >
                <Select.ItemText>{option.label}</Select.ItemText>
                <Select.ItemIndicator>
                  <Check size={16} />
                </Select.ItemIndicator>
              </Select.Item>
            ))}
          </Select.Viewport>
        </Select.Content>
      </Select.Portal>
    </Select.Root>
  );
}
