import * as Accordion from '@radix-ui/react-accordion';
import { ChevronDown } from 'lucide-react';
import { ComponentHeading, ComponentsBackground, PageTitle } from '../../components';
import { ShortcutView } from './ShortcutView';

const SECTION = 'game-effects';

/** The program's one shortcut, shown; it cannot be changed here. */
export function ShortcutsPage() {
  return (
    <div data-testid="ShortcutsPage">
      <ComponentsBackground>
        <PageTitle>Shortcuts</PageTitle>
        <Accordion.Root type="single" collapsible defaultValue={SECTION}>
          <Accordion.Item value={SECTION}>
            <Accordion.Header>
              <Accordion.Trigger className="group flex w-full items-center justify-between py-3 font-figtree text-lg">
                Game Effects
                <ChevronDown size={18} className="transition-transform group-data-[state=open]:rotate-180" />
              </Accordion.Trigger>
            </Accordion.Header>
            <Accordion.Content className="flex items-center justify-between py-2">
              <ComponentHeading>Toggle On/Off</ComponentHeading>
              <ShortcutView keys={['crtl', 'shift', 'e']} />
            </Accordion.Content>
          </Accordion.Item>
        </Accordion.Root>
      </ComponentsBackground>
    </div>
  );
}
