import type { ReactNode } from 'react';
import { ConnectionProvider } from './stores/connection';
import { OnBoardingProvider } from './stores/onBoarding';
import { EffectsPageProvider } from './stores/effectsPage';
import { GameIDProvider } from './stores/gameId';
import { IntensityProvider } from './stores/intensity';
import { AppUpdateProvider } from './stores/appUpdate';

/** The root route's frame: the stores every page shares, then the page itself. */
export function RootLayout({ children }: { children: ReactNode }) {
  return (
    <ConnectionProvider>
      <OnBoardingProvider>
        <EffectsPageProvider>
          <GameIDProvider>
            <IntensityProvider>
              <AppUpdateProvider>
                <main className="relative min-h-screen text-neutralColors-white">{children}</main>
              </AppUpdateProvider>
            </IntensityProvider>
          </GameIDProvider>
        </EffectsPageProvider>
      </OnBoardingProvider>
    </ConnectionProvider>
  );
}
