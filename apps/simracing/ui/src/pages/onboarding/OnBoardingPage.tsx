export function OnBoardingPage() {
  return <div data-testid="OnBoardingPage" />;
}
