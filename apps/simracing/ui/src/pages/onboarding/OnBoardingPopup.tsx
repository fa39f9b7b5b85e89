import type { CSSProperties } from 'react';
import { ContainedButton, Spinner, TextButton } from '../../components';
import { CHAIR_DRAWN_LEFT } from '../../logic/chairZones';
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

// Steps 2 to 4 explain the top, the middle and the lower part of the home page: the row of the
// left drawing and the card stands that far down the room (`above`, the share of the free height
// above the row), with the card level with the top, the middle or the bottom of the drawing. The
// small drawing takes the free height below the row, or above it where that is the larger part.
// The last step's card stands near the top with its drawing below it.
const EXPLAINED_PART: Record<number, { above: number; card: string }> = {
  2: { above: 10, card: 'self-start' },
  3: { above: 44, card: 'self-center' },
  4: { above: 74, card: 'self-end' },
  [LAST_STEP]: { above: 10, card: 'self-start' },
};

/**
 * The room of the later steps: the window below the menu's row and left of the background's
 * chair, less a margin, fixed to the window so that nothing in it makes the page scroll. No
 * drawing of the tour and no card lies on the chair, nor on each other: the left drawing and the
 * card share a row, the small drawing stands in the card's column in the height the row leaves
 * free, as large as that holds it. The sizes come from the room itself (container units): the
 * card keeps 24rem where the window has it; the left drawing shrinks first.
 */
const ROOM_CLASS =
  'fixed bottom-6 left-[var(--margin)] right-[calc(100vw-var(--chair-left)+var(--gap))] top-[5.75rem] [container-type:size]';
const ROOM_SIZES = {
  '--margin': 'clamp(2rem, 5vw, 4.5rem)',
  '--gap': 'clamp(1rem, 2.5vw, 2rem)',
  '--chair-left': CHAIR_DRAWN_LEFT,
} as CSSProperties;
// The left drawing (4 wide, 5 high) at most 45 % of the room's height wide, so that the small
// drawing keeps some room above or below the row.
const GRID_COLUMNS =
  'grid-cols-[min(26rem,45cqh,100cqw-min(24rem,36vw)-var(--gap))_min(24rem,36vw)]';

/**
 * The tour's card for one step, placed where the step says: step 1 at the bottom of the screen
 * (over the tour video), steps 2 to 4 beside the left drawing at the part of the screen they
 * explain with the small drawing above or below the card, the last step in the right column above
 * the right drawing.
 */
export function OnBoardingPopup({ step, content, animation, connectionTest, isConnected, onNext, onPrevious }: Props) {
  const card = (
    <section
      key={step}
      role="dialog"
      aria-label={content.title}
      className={`${ANIMATION_CLASS[animation]} w-full rounded-xl bg-neutralColors-gunmetal p-6 shadow-2xl`}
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
  if (step === 1) {
    // Fixed to the window, not to the page: the one button of the first screen is in sight at
    // every window size, however the blocks above it are padded.
    return (
      <div className="fixed bottom-10 left-1/2 w-[36rem] max-w-[calc(100vw-2rem)] -translate-x-1/2">
        {card}
      </div>
    );
  }
  const part = EXPLAINED_PART[step];
  const below = part.above < 50;
  const left = content.leftImage && (
    <img
      src={content.leftImage}
      alt=""
      className="col-start-1 row-start-2 aspect-[4/5] w-full self-start"
      data-testid="tour-left-image"
    />
  );
  const right = content.rightImage && (
    <img
      src={content.rightImage}
      alt=""
      className={`col-start-2 h-full min-h-0 w-full object-contain ${below ? 'row-start-3 object-top' : 'row-start-1 object-bottom'}`}
      data-testid="tour-right-image"
    />
  );

  return (
    <div className={ROOM_CLASS} style={ROOM_SIZES}>
      <div
        className={`grid h-full ${GRID_COLUMNS} gap-x-[var(--gap)] gap-y-[var(--gap)]`}
        style={{ gridTemplateRows: `minmax(0, ${part.above}fr) auto minmax(0, ${100 - part.above}fr)` }}
      >
        {left}
        <div className={`col-start-2 row-start-2 ${part.card}`}>{card}</div>
        {right}
      </div>
    </div>
  );
}
