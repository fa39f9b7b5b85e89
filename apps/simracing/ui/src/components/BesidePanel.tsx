import { useLayoutEffect, useRef, type ReactNode } from 'react';

// The least room kept between a card and the window's right edge.
const WINDOW_MARGIN_PX = 16;

/**
 * Places a card to the right of the panel, level with the element it is about: put it inside a
 * positioned (`relative`) block of the panel's content width. The card is placed by this wrapper,
 * never by the card's own classes, so that no rule of the card can undo the placement. In a
 * window too narrow for the card beside the panel it slides left over the panel, so that it stays
 * wholly inside the window.
 */
export function BesidePanel({ children }: { children: ReactNode }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const place = () => {
      element.style.translate = '';
      const box = element.getBoundingClientRect();
      const overflow = box.right + WINDOW_MARGIN_PX - document.documentElement.clientWidth;
      const shift = Math.min(Math.max(overflow, 0), Math.max(box.left - WINDOW_MARGIN_PX, 0));
      if (shift > 0) element.style.translate = `${-shift}px 0`;
    };
    place();
    window.addEventListener('resize', place);
    return () => window.removeEventListener('resize', place);
  }, []);
  return (
    <div ref={ref} className="absolute left-full top-0 z-30 ml-12 w-max" data-testid="beside-panel">
      {children}
    </div>
  );
}
