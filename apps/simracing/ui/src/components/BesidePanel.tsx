import { useLayoutEffect, useRef, type ReactNode } from 'react';

// The least room kept between a card and the window's edges.
const WINDOW_MARGIN_PX = 16;

/**
 * How far to move the span [start, end] along an axis of `size` so that it lies inside the
 * window's margins. A span longer than the room keeps its start inside.
 */
function shiftIntoWindow(start: number, end: number, size: number): number {
  if (start < WINDOW_MARGIN_PX) return WINDOW_MARGIN_PX - start;
  const overflow = end + WINDOW_MARGIN_PX - size;
  return overflow > 0 ? -Math.min(overflow, start - WINDOW_MARGIN_PX) : 0;
}

/**
 * Places cards to the right of the panel, level with the element they are about: put this
 * wrapper inside a positioned (`relative`) block of the panel's content width. Its cards stand
 * one below the other, so that each stays whole and reachable. They are placed by this wrapper,
 * never by the cards' own classes, so that no rule of a card can undo the placement. In a window
 * too narrow for the cards beside the panel they slide left over the panel; where the element
 * they are about is near the window's top or bottom, or the page scrolls, they slide up or down:
 * they always stand wholly inside the window.
 */
export function BesidePanel({ children }: { children: ReactNode }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const place = () => {
      element.style.translate = '';
      const box = element.getBoundingClientRect();
      const { clientWidth, clientHeight } = document.documentElement;
      const x = shiftIntoWindow(box.left, box.right, clientWidth);
      const y = shiftIntoWindow(box.top, box.bottom, clientHeight);
      if (x !== 0 || y !== 0) element.style.translate = `${x}px ${y}px`;
    };
    place();
    // A card added to or taken from the stack changes its height.
    const resized = new ResizeObserver(place);
    resized.observe(element);
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, { passive: true });
    return () => {
      resized.disconnect();
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place);
    };
  }, []);
  return (
    <div
      ref={ref}
      className="absolute left-full top-0 z-30 ml-12 flex w-max flex-col gap-4"
      data-testid="beside-panel"
    >
      {children}
    </div>
  );
}
