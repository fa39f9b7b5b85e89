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

// Step 1 stands at the bottom of the screen, over the tour video; steps 2 to 4 beside the left
// image at the part of the screen they explain; the last step in the right column, above the
// right image.
const CARD_PLACE: Record<number, string> = {
  1: 'absolute bottom-10 left-1/2 w-[36rem] -translate-x-1/2',
  2: 'absolute left-[22rem] top-24 w-96',
  3: 'absolute left-[22rem] top-[22rem] w-96',
  4: 'absolute left-[22rem] top-[36rem] w-96',
  5: 'absolute right-10 top-10 w-96',
};

const ANIMATION_CLASS: Record<CardAnimation, string> = {
  slideIn: 'animate-slideIn',
  fadeIn: 'animate-fadeIn',
};

/** The tour's card for one step, with the step's images around it. */
export function OnBoardingPopup({ step, content, animation, connectionTest, isConnected, onNext, onPrevious }: Props) {
  return (
    <>
      {content.leftImage && (
        <img src={content.leftImage} alt="" className="absolute left-6 top-6 w-80" data-testid="tour-left-image" />
      )}
      {content.rightImage && (
        <img
          src={content.rightImage}
          alt=""
          className="absolute bottom-6 right-10 w-96"
          data-testid="tour-right-image"
        />
      )}
      <section
        key={step}
        role="dialog"
        aria-label={content.title}
        className={`${CARD_PLACE[step]} ${ANIMATION_CLASS[animation]} rounded-xl bg-neutralColors-gunmetal p-6 shadow-lg`}
        data-animation={animation}
      >
        <header className="flex items-baseline justify-between">
          <h2 className="font-figtree text-xl">{content.title}</h2>
          <span className="font-plex text-sm text-neutralColors-silver">
            {step}/{LAST_STEP}
          </span>
        </header>
        <p className="my-4 font-plex">{content.description}</p>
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
    </>
  );
}
