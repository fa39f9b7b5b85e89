import {
  createRootRoute,
  createRoute,
  createRouter,
  createMemoryHistory,
  createBrowserHistory,
  Navigate,
  Outlet,
  redirect,
  type RouterHistory,
} from '@tanstack/react-router';
import { takeFirstStart } from './storage';
import { RootLayout } from './RootLayout';
import { HomePage } from './pages/home/HomePage';
import { OnBoardingPage } from './pages/onboarding/OnBoardingPage';
import { PresetManagerPage } from './pages/preset-manager/PresetManagerPage';
import { EffectsViewPage } from './pages/effects/EffectsViewPage';
import { TuneEffectPage } from './pages/effects/TuneEffectPage';
import { SettingsPage } from './pages/settings/SettingsPage';
import { ShortcutsPage } from './pages/settings/ShortcutsPage';
import { SupportPage } from './pages/support/SupportPage';
import { TelemetryRecordingPage } from './pages/dev/TelemetryRecordingPage';
import { GraphPage } from './pages/dev/GraphPage';

export const RootRoute = createRootRoute({
  // Runs before every navigation: the first start goes to the tour.
  beforeLoad: ({ location }) => {
    if (takeFirstStart() && !location.pathname.startsWith('/on-boarding')) {
      throw redirect({ to: '/on-boarding/' });
    }
  },
  component: () => (
    <RootLayout>
      <Outlet />
    </RootLayout>
  ),
});

const child = <P extends string>(path: P) => ({ getParentRoute: () => RootRoute, path });

export const IndexRoute = createRoute({ ...child('/'), component: HomePage });
export const OnBoardingRoute = createRoute({ ...child('/on-boarding'), component: OnBoardingPage });
export const PresetManagerRoute = createRoute({
  ...child('/preset-manager'),
  component: PresetManagerPage,
});
export const EffectsViewIndexRoute = createRoute({
  ...child('/effects/$view/'),
  component: EffectsViewPage,
});
export const EffectsTuneEffectViewEffectNameRoute = createRoute({
  ...child('/effects/tune-effect/$view/$effectName'),
  component: TuneEffectPage,
});
export const SettingsIndexRoute = createRoute({ ...child('/settings/'), component: SettingsPage });
export const SettingsShortcutsRoute = createRoute({
  ...child('/settings/shortcuts'),
  component: ShortcutsPage,
});
export const SupportRoute = createRoute({ ...child('/support'), component: SupportPage });
export const TelemetryRecordingRoute = createRoute({
  ...child('/telemetry-recording'),
  component: TelemetryRecordingPage,
});
export const GraphRoute = createRoute({ ...child('/graph'), component: GraphPage });

export const routeTree = RootRoute.addChildren([
  IndexRoute,
  OnBoardingRoute,
  PresetManagerRoute,
  EffectsViewIndexRoute,
  EffectsTuneEffectViewEffectNameRoute,
  SettingsIndexRoute,
  SettingsShortcutsRoute,
  SupportRoute,
  TelemetryRecordingRoute,
  GraphRoute,
]);

export function makeRouter(history: RouterHistory = createBrowserHistory()) {
  return createRouter({
    routeTree,
    history,
    trailingSlash: 'always',
    defaultPreload: 'intent',
    // The window opens "index.html", and an old link can name a page that is gone: any path
    // without a page of its own leads home.
    defaultNotFoundComponent: () => <Navigate to="/" replace />,
  });
}

/** A router on an in-memory history, for tests. */
export function makeMemoryRouter(initialPath = '/') {
  return makeRouter(createMemoryHistory({ initialEntries: [initialPath] }));
}

declare module '@tanstack/react-router' {
  interface Register {
    router: ReturnType<typeof makeRouter>;
  }
}
