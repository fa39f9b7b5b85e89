import * as Select from '@radix-ui/react-select';
import { Check, ChevronDown } from 'lucide-react';

export interface Choice {
  value: string;
  label: string;
}

/** A drop-down of labelled choices; the placeholder shows while nothing is chosen. */
export function ChoiceSelect({
  value,
  placeholder,
  choices,
  onValueChange,
}: {
  value: string | undefined;
  placeholder: string;
  choices: Choice[];
  onValueChange: (value: string) => void;
}) {
  return (
    <Select.Root value={value ?? ''} onValueChange={onValueChange}>
      <Select.Trigger
        aria-label={placeholder}
        className="flex w-full items-center justify-between rounded-lg border border-neutralColors-outerSpace bg-neutralColors-blackPearl px-3 py-2 text-left data-[placeholder]:text-neutralColors-paleSky"
      >
        <Select.Value placeholder={placeholder} />
        <Select.Icon>
          <ChevronDown size={16} />
        </Select.Icon>
      </Select.Trigger>
      <Select.Portal>
        <Select.Content
          position="popper"
          sideOffset={4}
          className="z-50 w-[var(--radix-select-trigger-width)] rounded-lg border border-neutralColors-outerSpace bg-neutralColors-gunmetal py-1 text-neutralColors-white shadow-2xl"
        >
          <Select.Viewport>
            {choices.map((choice) => (
              <Select.Item
                key={choice.value}
                value={choice.value}
                className="flex cursor-pointer items-center justify-between px-3 py-2 outline-none data-[highlighted]:bg-transparency-white10"
              >
                <Select.ItemText>{choice.label}</Select.ItemText>
                <Select.ItemIndicator>
                  <Check size={14} />
                </Select.ItemIndicator>
              </Select.Item>
            ))}
          </Select.Viewport>
        </Select.Content>
      </Select.Portal>
    </Select.Root>
  );
}
