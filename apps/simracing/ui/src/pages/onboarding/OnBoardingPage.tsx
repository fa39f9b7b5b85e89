import { useEffect, useRef, useState } from 'react';
import { useNavigate } from '@tanstack/react-router';
import { useOnBoarding } from '../../stores/onBoarding';
import { useConnection } from '../../stores/connection';
import {
  BUTTON_DELAY_MS,
  cardAnimation,
  CONNECTED_ADVANCE_MS,
  CONNECTING_MS,
  FIRST_ANIMATION,
  LAST_STEP,
  TOUR_STEPS,
  type CardAnimation,
} from '../../logic/tour';
import { OnBoardingPopup, type ConnectionTest } from './OnBoardingPopup';

/** The five-step tour; its step lives in the on-boarding store. */
export function OnBoardingPage() {
  const { state, dispatch } = useOnBoarding();
  const { state: connection } = useConnection();
  const navigate = useNavigate();
  const [animation, setAnimation] = useState<CardAnimation>(FIRST_ANIMATION);
  const [test, setTest] = useState<ConnectionTest>('idle');
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const step = Math.min(Math.max(state.currentStep, 1), LAST_STEP);

  const later = (ms: number, action: () => void) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      action();
    }, ms);
    timers.current.add(timer);
  };
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);

  const moveTo = (from: number, to: number) => {
    setAnimation((last) => cardAnimation(from, to, last));
    dispatch({ type: 'UPDATE_ONBOARDING_STEP', payload: to });
  };

  const testConnection = () => {
    const connectedAtStart = connection.isConnected;
    setTest('connecting');
    later(CONNECTING_MS, () => setTest('done'));
    if (connectedAtStart) later(CONNECTED_ADVANCE_MS, () => moveTo(1, 2));
  };

  const next = () =>
    later(BUTTON_DELAY_MS, () => {
      if (step === 1) testConnection();
      else if (step === LAST_STEP) void navigate({ to: '/' });
      else moveTo(step, step + 1);
    });

  const previous = () => later(BUTTON_DELAY_MS, () => moveTo(step, step - 1));

  return (
    // Every step places its card and drawings against the window itself (see OnBoardingPopup).
    <div data-testid="OnBoardingPage">
      <OnBoardingPopup
        step={step}
        content={TOUR_STEPS[step - 1]}
        animation={animation}
        connectionTest={step === 1 ? test : 'idle'}
        isConnected={connection.isConnected}
        onNext={next}
        onPrevious={previous}
      />
    </div>
  );
}
