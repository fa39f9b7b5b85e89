import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { RouterProvider } from '@tanstack/react-router';
import { makeRouter } from './router';
import { ProfileProvider } from './stores/profile';
import { registerUsageHooks } from './usageEvents';
import './index.css';

registerUsageHooks();

const root = document.getElementById('root');
if (root && root.innerHTML === '') {
  createRoot(root).render(
    <StrictMode>
      <ProfileProvider>
        <RouterProvider router={makeRouter()} />
      </ProfileProvider>
    </StrictMode>,
  );
}
