import { expect, it } from 'vitest';
import { cardAnimation, TOUR_STEPS } from './tour';

it.each([
  { from: 1, to: 2, last: 'slideIn', next: 'slideIn' },
  { from: 1, to: 2, last: 'fadeIn', next: 'fadeIn' },
  { from: 2, to: 3, last: 'slideIn', next: 'fadeIn' },
  { from: 3, to: 4, last: 'fadeIn', next: 'fadeIn' },
  { from: 4, to: 5, last: 'fadeIn', next: 'slideIn' },
  { from: 5, to: 4, last: 'slideIn', next: 'fadeIn' },
  { from: 4, to: 3, last: 'slideIn', next: 'slideIn' },
  { from: 3, to: 2, last: 'fadeIn', next: 'fadeIn' },
  { from: 2, to: 1, last: 'fadeIn', next: 'slideIn' },
  { from: 5, to: 1, last: 'fadeIn', next: 'slideIn' },
] as const)('moving from step $from to $to after $last animates with $next', ({ from, to, last, next }) => {
  expect(cardAnimation(from, to, last)).toBe(next);
});

it('has five steps, the first without images', () => {
  expect(TOUR_STEPS.map((step) => step.button)).toEqual([
    'Test connection',
    'Next step',
    'Next step',
    'Next step',
    'End tour',
  ]);
  expect(TOUR_STEPS[0].leftImage).toBeNull();
});
