import { useEffect, useRef, useState, type SyntheticEvent } from 'react';
import { useRouterState } from '@tanstack/react-router';
import { images, showsLogo } from '../brand';
import { backgroundFor } from '../logic/background';
import { useEffectsPage } from '../stores/effectsPage';
import { useOnBoarding } from '../stores/onBoarding';
import { useIntensity } from '../stores/intensity';
import { EffectZones } from '../components/EffectIcon';
import {
  BACKGROUND_SHARE,
  DRAWING_ASPECT_RATIO,
  DRAWING_FIT_WIDTH,
  ZONE_CENTRES,
  type DrawingView,
} from '../logic/chairZones';
import { useBlobUrl } from './useBlobUrl';

export const RELOAD_DELAY_MS = 5;
export const ZONES_DELAY_MS = 1000;

const effectsAnimations = {
  switchToSeat: images.switchToSeatAnimation,
  topView: images.topViewAnimation,
  switchToBack: images.switchToBackAnimation,
  backView: images.backViewAnimation,
} as const;

const frame = 'pointer-events-none absolute inset-0 h-full w-full object-contain';

/**
 * A drawing of the seat as large as the area allows, with the zone buttons (once `zones` is true)
 * centred on the drawing's zone circles of `view`.
 */
function DrawingWithZones({ src, view, zones }: { src: string; view: DrawingView; zones: boolean }) {
  return (
    <div className="absolute inset-0 flex items-center justify-center [container-type:size]">
      <div className="relative" style={{ width: DRAWING_FIT_WIDTH, aspectRatio: DRAWING_ASPECT_RATIO }}>
        <img src={src} alt="" className={frame} data-testid="background-image" />
        {zones && <EffectZones centres={ZONE_CENTRES[view]} disabled />}
      </div>
    </div>
  );
}

/**
 * The view animation of the effects page: restarted (a new query suffix) 5 ms after the effects
 * store changes, with the zone buttons over it 1 s later.
 */
function EffectsViewBackground({ animation }: { animation: keyof typeof effectsAnimations }) {
  const { state } = useEffectsPage();
  const [suffix, setSuffix] = useState('');
  const [zones, setZones] = useState(false);
  useEffect(() => {
    setZones(false);
    const reload = setTimeout(() => setSuffix(`?${Math.random().toString(36).slice(2)}`), RELOAD_DELAY_MS);
    const showZones = setTimeout(() => setZones(true), ZONES_DELAY_MS);
    return () => {
      clearTimeout(reload);
      clearTimeout(showZones);
    };
  }, [state]);
  const view = animation === 'switchToSeat' || animation === 'topView' ? 'top' : 'back';
  return <DrawingWithZones src={effectsAnimations[animation] + suffix} view={view} zones={zones} />;
}

/**
 * How long before its end the tour video starts again. The web view's player reports the time
 * about every 250 ms, and without the loop attribute it stands still at the end of a blob: video
 * without an "ended" event.
 */
export const RESTART_BEFORE_END_S = 0.5;

/**
 * Plays the tour video: without the loop attribute the web view's player does not start a blob:
 * video on its own (its autoplay waits for more data than it reports).
 */
function play(event: SyntheticEvent<HTMLVideoElement>) {
  event.currentTarget.play().catch((error: unknown) => console.error('the tour video did not play:', error));
}

/**
 * How long a removed tour video is left before its media player is given back: by then the web
 * view has paused it. A player torn down while its video still plays can leave the page's thread
 * waiting for good (the frames on their way wait for that thread to draw them): seen on leaving
 * the tour on a busy two-core machine.
 */
export const RELEASE_AFTER_MS = 1000;

/**
 * Gives the media player of a video that is no longer shown back: a removed element keeps its
 * player, with the player's threads and buffers, until it is collected, and a page that allocates
 * as little as the tour's is collected seldom (a player every round piled up, about 50 threads and
 * 20 MB a minute).
 */
function release(video: HTMLVideoElement) {
  video.pause();
  video.removeAttribute('src');
  video.load();
}

/**
 * The tour's background video: muted, from the start, looped by the page with a new video element
 * for each round, the last one's player given back once it has stopped. Neither the loop attribute nor a seek back to
 * the start: the window draws without compositing, so each frame of the video waits for the
 * page's thread to draw it, and a seek waits for the frames on their way; a seek under way when
 * the page's thread pauses or removes the video (leaving the tour) then waits for that thread
 * while it waits for the seek, and the page stops for good (seen on a busy two-core machine). A
 * video that only plays and goes never seeks.
 */
function OnBoardingVideo() {
  const src = useBlobUrl(images.onboardingVideo);
  const [round, setRound] = useState(0);
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const shown = video.current;
    return () => {
      if (shown) setTimeout(() => release(shown), RELEASE_AFTER_MS);
    };
  }, [round, src]);
  if (!src) return null;
  const next = () => setRound((current) => current + 1);
  return (
    <video
      ref={video}
      key={round}
      src={src}
      autoPlay
      muted
      playsInline
      onCanPlay={play}
      onTimeUpdate={(event) => {
        const video = event.currentTarget;
        if (video.duration - video.currentTime < RESTART_BEFORE_END_S) next();
      }}
      onEnded={next}
      className="pointer-events-none absolute inset-0 h-full w-full object-cover"
      data-testid="background-video"
    />
  );
}

/** The right-hand area behind the pages, chosen by the current path. */
export function Background() {
  const path = useRouterState({ select: (s) => s.location.pathname });
  const { state: effectsPage } = useEffectsPage();
  const { state: tour } = useOnBoarding();
  const { state: intensity } = useIntensity();
  const background = backgroundFor(path, effectsPage, tour.currentStep);

  let content;
  switch (background.kind) {
    case 'effectsView':
      content = <EffectsViewBackground animation={background.animation} />;
      break;
    case 'tuneEffect':
      content = (
        <DrawingWithZones
          src={background.view === 'top' ? images.chairTopView : images.chairBackView}
          view={background.view}
          zones
        />
      );
      break;
    case 'logo':
      content = showsLogo(images.backgroundLogo) ? (
        <img src={images.backgroundLogo} alt="" className={frame} data-testid="background-image" />
      ) : null;
      break;
    case 'intensity':
      content = (
        <>
          <img src={images.chair} alt="" className={frame} data-testid="background-image" />
          {intensity.isBackActive && (
            <img
              src={images.backIntensityAnimation}
              alt=""
              className={frame}
              style={{ opacity: intensity.backIntensity / 100 }}
              data-testid="back-intensity-animation"
            />
          )}
          {intensity.isSeatActive && (
            <img
              src={images.seatIntensityAnimation}
              alt=""
              className={frame}
              style={{ opacity: intensity.seatIntensity / 100 }}
              data-testid="seat-intensity-animation"
            />
          )}
        </>
      );
      break;
    case 'onboardingVideo':
      content = (
        <>
          <OnBoardingVideo />
          <img src={images.onboardingAnimation} alt="" className={frame} data-testid="background-image" />
        </>
      );
      break;
    case 'chair':
      content = <img src={images.chair} alt="" className={frame} data-testid="background-image" />;
      break;
  }
  return (
    <div
      className="pointer-events-none fixed inset-y-0 right-0 z-0"
      style={{ width: `${BACKGROUND_SHARE}%` }}
      data-background={background.kind}
    >
      {content}
    </div>
  );
}
