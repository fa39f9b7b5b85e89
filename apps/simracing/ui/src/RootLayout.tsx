import type { ReactNode } from 'react';
import { ConnectionProvider } from './stores/connection';
import { OnBoardingProvider } from './stores/onBoarding';
import { EffectsPageProvider } from './stores/effectsPage';
import { GameIDProvider } from './stores/gameId';
import { IntensityProvider } from './stores/intensity';
import { AppUpdateProvider } from './stores/appUpdate';
import { Background } from './shell/Background';
import { DefaultSidemenu } from './shell/DefaultSidemenu';

/** The root route's frame: the shared stores, the background area, the side menu, the page. */
export function RootLayout({ children }: { children: ReactNode }) {
  return (
    <ConnectionProvider>
      <OnBoardingProvider>
        <EffectsPageProvider>
          <GameIDProvider>
            <IntensityProvider>
              <AppUpdateProvider>
                <div className="relative min-h-screen overflow-hidden text-neutralColors-white">
                  <Background />
                  <DefaultSidemenu />
                  <main className="relative z-10 px-8 py-6">{children}</main>
                </div>
              </AppUpdateProvider>
            </IntensityProvider>
          </GameIDProvider>
        </EffectsPageProvider>
      </OnBoardingProvider>
    </ConnectionProvider>
  );
}
