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

// Steps 2 to 4 explain the top, the middle and the lower part of the home page.
const EXPLAINED_PART_TOP: Record<number, string> = { 2: 'top-16', 3: 'top-72', 4: 'top-[30rem]' };

/**
 * The tour's card for one step, placed where the step says: step 1 at the bottom of the screen
 * (over the tour video), steps 2 to 4 beside the left image at the part of the screen they
 * explain, the last step in the right column above the right image.
 */
export function OnBoardingPopup({ step, content, animation, connectionTest, isConnected, onNext, onPrevious }: Props) {
  const card = (
    <section
      key={step}
      role="dialog"
      aria-label={content.title}
      className={`${ANIMATION_CLASS[animation]} w-96 shrink-0 rounded-xl bg-neutralColors-gunmetal p-6 shadow-2xl`}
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
  const left = content.leftImage && (
    <img src={content.leftImage} alt="" className="w-[26rem] shrink-0" data-testid="tour-left-image" />
  );
  const right = content.rightImage && (
    <img src={content.rightImage} alt="" className="w-64" data-testid="tour-right-image" />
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
      <>
        <div className="absolute left-10 top-16">{left}</div>
        <div className="absolute right-10 top-10 flex flex-col items-end gap-6">
          {card}
          {right}
        </div>
      </>
    );
  }
  return (
    <>
      <div className={`absolute left-10 flex items-start gap-8 ${EXPLAINED_PART_TOP[step]}`}>
        {left}
        {card}
      </div>
      <div className="absolute bottom-10 right-10">{right}</div>
    </>
  );
}
