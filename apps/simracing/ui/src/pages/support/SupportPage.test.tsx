import { expect, it } from 'vitest';
import { fireEvent, screen } from '@testing-library/react';
import { installFakeBridge } from '../../testing/installFake';
import { renderPage } from '../../logic/testing/renderPage';
import { SUPPORT_ADDRESS } from './supportAddress';

it('opens a mail to the support address through the opener', { timeout: 20_000 }, async () => {
  const fake = installFakeBridge();
  renderPage('/support/');
  fireEvent.click(await screen.findByRole('button', { name: 'Send us Feedback' }));
  expect(fake.callsOf('plugin:opener|open_url')).toEqual([{ url: `mailto:${SUPPORT_ADDRESS}` }]);
});
