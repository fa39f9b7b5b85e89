import type { CSSProperties, ReactNode } from 'react';
import { ContainedButton, Spinner, TextButton } from '../../components';
import { LAST_STEP, type CardAnimation, type TourStep } from '../../logic/tour';

export type ConnectionTest = 'idle' | 'connecting' | 'done';

interface Props {
  step: number;
  content: TourStep;
  animation: CardAnimation;
  connectionTest: ConnectionTest;
  isConnected: boolean;
  onNext: () => void;
  onPrevious: () => void;
}

function buttonTitle(content: TourStep, test: ConnectionTest, isConnected: boolean): string {
  if (test === 'connecting') return 'Connecting';
  if (test === 'done') return isConnected ? 'Connected' : 'Not Connected';
  return content.button;
}

const ANIMATION_CLASS: Record<CardAnimation, string> = {
  slideIn: 'animate-slideIn',
  fadeIn: 'animate-fadeIn',
};

// Steps 2 to 4 explain the top, the middle and the lower part of the home page: their row of
// drawing and card stands that far down the room below the menu's row (`above`, the share of the
// free height above the row), with the card level with the top, the middle or the bottom of the
// drawing. The last step's drawing stands near the top.
const EXPLAINED_PART: Record<number, { above: number; card: string }> = {
  2: { above: 0.1, card: 'self-start' },
  3: { above: 0.44, card: 'self-center' },
  4: { above: 0.74, card: 'self-end' },
  [LAST_STEP]: { above: 0.1, card: 'self-start' },
};

/**
 * The room of the later steps: the window below the menu's row, less a margin on each side, fixed
 * to the window so that nothing in it makes the page scroll. Its sizes come from the room itself
 * (container units), so that the card, the drawings and the gaps between them always fit in it:
 * the card keeps 24rem where the window has it; the drawings shrink first.
 */
const ROOM_CLASS =
  'fixed inset-x-[clamp(2rem,5vw,4.5rem)] bottom-6 top-[5.75rem] flex gap-[var(--gap)] [container-type:size]';
const ROOM_SIZES = {
  '--gap': 'clamp(1rem, 2.5vw, 2rem)',
  '--card-w': 'min(24rem, 36vw)',
  '--right-w': 'min(16rem, 17vw)',
  // The left drawing (4 wide, 5 high) as high as the room at most, beside the card, and at steps 2
  // to 4 beside the right drawing's column too.
  '--left-w': 'min(26rem, 80cqh, 100cqw - var(--card-w) - var(--right-w) - 2 * var(--gap))',
  '--left-w-last': 'min(26rem, 80cqh, 100cqw - var(--card-w) - var(--gap))',
} as CSSProperties;

/** Free height split above and below a block: `above` is the share above it. */
function Spread({ above, children }: { above: number; children: ReactNode }) {
  return (
    <div className="flex h-full min-w-0 flex-col">
      <div style={{ flexGrow: above }} />
      {children}
      <div style={{ flexGrow: 1 - above }} />
    </div>
  );
}

/**
 * The tour's card for one step, placed where the step says: step 1 at the bottom of the screen
 * (over the tour video), steps 2 to 4 beside the left drawing at the part of the screen they
 * explain with the seat's drawing in a column of its own at the bottom right, the last step in the
 * right column above the right drawing.
 */
export function OnBoardingPopup({ step, content, animation, connectionTest, isConnected, onNext, onPrevious }: Props) {
  const card = (
    <section
      key={step}
      role="dialog"
      aria-label={content.title}
      className={`${ANIMATION_CLASS[animation]} w-[var(--card-w)] shrink-0 rounded-xl bg-neutralColors-gunmetal p-6 shadow-2xl`}
      data-animation={animation}
    >
      <header className="flex items-baseline justify-between">
        <h2 className="font-figtree text-xl font-bold">{content.title}</h2>
        <span className="font-plex text-sm text-neutralColors-silver">
          {step}/{LAST_STEP}
        </span>
      </header>
      <p className="my-4 font-plex text-neutralColors-athensGray">{content.description}</p>
      <div className="flex items-center justify-end gap-4">
        {step > 1 && <TextButton title="Previous step" onClick={onPrevious} />}
        <ContainedButton
          title={buttonTitle(content, connectionTest, isConnected)}
          disabled={connectionTest === 'connecting'}
          onClick={onNext}
        >
          {connectionTest === 'connecting' && <Spinner />}
        </ContainedButton>
      </div>
    </section>
  );
  const part = EXPLAINED_PART[step];
  const left = content.leftImage && (
    <img
      src={content.leftImage}
      alt=""
      className={`${step === LAST_STEP ? 'w-[var(--left-w-last)]' : 'w-[var(--left-w)]'} aspect-[4/5] shrink-0`}
      data-testid="tour-left-image"
    />
  );
  const right = content.rightImage && (
    <img
      src={content.rightImage}
      alt=""
      className={`${step === LAST_STEP ? 'w-64 max-w-full' : 'w-[var(--right-w)]'} min-h-0 object-contain object-top`}
      data-testid="tour-right-image"
    />
  );

  if (step === 1) {
    // Fixed to the window, not to the page: the one button of the first screen is in sight at
    // every window size, however the blocks above it are padded.
    return (
      <div className="fixed bottom-10 left-1/2 w-[36rem] max-w-[calc(100vw-2rem)] -translate-x-1/2 [&>section]:w-full">
        {card}
      </div>
    );
  }
  if (step === LAST_STEP) {
    return (
      <div className={ROOM_CLASS} style={ROOM_SIZES}>
        <Spread above={part.above}>{left}</Spread>
        <div className="ml-auto flex h-full w-[var(--card-w)] flex-col items-end gap-6">
          {/* Room above the card that gives way first in a low window. */}
          <div className="shrink grow-0 basis-4" />
          {card}
          {right}
        </div>
      </div>
    );
  }
  return (
    <div className={ROOM_CLASS} style={ROOM_SIZES}>
      <Spread above={part.above}>
        <div className="flex gap-[var(--gap)]">
          {left}
          <div className={part.card}>{card}</div>
        </div>
      </Spread>
      <div className="ml-auto flex h-full flex-col justify-end">{right}</div>
    </div>
  );
}
