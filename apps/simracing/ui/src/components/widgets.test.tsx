import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { useEffect } from 'react';
import { DisplayActionPopup } from './popups';
import { PercentSlider } from './PercentSlider';
import { Markdown } from './Markdown';
import { UpdateDialogPopup, FINISHING_MS, STALL_MS } from './UpdateDialogPopup';
import { InterceptionOverlay } from './InterceptionOverlay';
import { AppUpdateProvider, useAppUpdate } from '../stores/appUpdate';
import { installFakeBridge } from '../testing/installFake';
import { listen } from '../bridge';
import type { FakeBridge } from '../testing/fake-bridge.mjs';

const flush = () => act(async () => {
  await vi.advanceTimersByTimeAsync(0);
});
const advance = (ms: number) => act(async () => {
  await vi.advanceTimersByTimeAsync(ms);
});

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('DisplayActionPopup', () => {
  const popup = (show: boolean) => (
    <DisplayActionPopup show={show} image="/x.png" title="ACC is running!" description="d" onClose={() => {}} />
  );

  it('appears 500 ms after it is asked for and leaves 500 ms after it is withdrawn', async () => {
    const { rerender } = render(popup(true));
    await advance(499);
    expect(screen.queryByText('ACC is running!')).toBeNull();
    await advance(1);
    expect(screen.getByText('ACC is running!')).toBeInTheDocument();

    rerender(popup(false));
    await advance(499);
    expect(screen.getByRole('status')).toHaveClass('animate-slideOut');
    await advance(1);
    expect(screen.queryByText('ACC is running!')).toBeNull();
  });

  it('never shows when withdrawn before its delay ran out', async () => {
    const { rerender } = render(popup(true));
    await advance(300);
    rerender(popup(false));
    await advance(1000);
    expect(screen.queryByRole('status')).toBeNull();
  });
});

describe('PercentSlider value field', () => {
  function setup(value = 40) {
    const onChange = vi.fn();
    const onCommit = vi.fn();
    render(<PercentSlider value={value} onChange={onChange} onCommit={onCommit} label="Seat" />);
    expect(screen.getByText(`${value}%`)).toBeInTheDocument();
    fireEvent.doubleClick(screen.getByTestId('percent-value'));
    const field = screen.getByRole('textbox', { name: 'Seat value' });
    expect(field).toHaveValue(String(value));
    expect(field).toHaveAttribute('maxLength', '3');
    return { onChange, onCommit, field };
  }

  it.each([
    ['75', 75],
    ['150', 100],
    ['-1', 0],
    ['4.6', 5],
  ])('Enter on %o sets and commits %i', (typed, expected) => {
    const { onChange, onCommit, field } = setup();
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onChange).toHaveBeenCalledWith(expected);
    expect(onCommit).toHaveBeenCalledWith(expected);
    expect(screen.queryByRole('textbox')).toBeNull();
  });

  it.each([['abc'], [''], ['1x']])('Enter on %o changes nothing', (typed) => {
    const { onChange, onCommit, field } = setup();
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onChange).not.toHaveBeenCalled();
    expect(onCommit).not.toHaveBeenCalled();
  });

  it('Escape closes the field and commits the value unchanged; leaving it commits nothing', () => {
    const first = setup(40);
    fireEvent.change(first.field, { target: { value: '90' } });
    fireEvent.keyDown(first.field, { key: 'Escape' });
    expect(first.onCommit).toHaveBeenCalledWith(40);
    expect(first.onChange).not.toHaveBeenCalled();

    fireEvent.doubleClick(screen.getByTestId('percent-value'));
    const field = screen.getByRole('textbox');
    fireEvent.change(field, { target: { value: '90' } });
    fireEvent.blur(field);
    expect(screen.queryByRole('textbox')).toBeNull();
    expect(first.onCommit).toHaveBeenCalledTimes(1);
  });

  it('does not open the field while disabled', () => {
    render(<PercentSlider value={10} onChange={() => {}} onCommit={() => {}} disabled />);
    fireEvent.doubleClick(screen.getByTestId('percent-value'));
    expect(screen.queryByRole('textbox')).toBeNull();
  });
});

describe('Markdown from outside', () => {
  it('renders no raw HTML, drops unsafe links and loads no images', () => {
    const fake = installFakeBridge();
    const { container } = render(
      <Markdown>
        {[
          '# Title',
          '<script>window.hacked = 1</script><b onclick="x()">bold html</b>',
          '[site](https://example.org/notes) [mail](mailto:help@example.org) [bad](javascript:alert(1)) [plain](http://example.org)',
          '![tracker](https://example.org/pixel.png)',
          '| a | b |\n|---|---|\n| 1 | 2 |',
        ].join('\n\n')}
      </Markdown>,
    );
    expect(screen.getByRole('heading', { level: 1, name: 'Title' })).toBeInTheDocument();
    expect(container.querySelector('script, b, img')).toBeNull();
    expect(container.querySelector('table')).not.toBeNull();
    const links = [...container.querySelectorAll('a')].map((a) => a.getAttribute('href'));
    expect(links).toEqual(['https://example.org/notes', 'mailto:help@example.org']);
    expect(screen.getByText('bad').closest('a')).toBeNull();
    expect(screen.getByText('tracker')).toBeInTheDocument();

    const site = screen.getByText('site');
    expect(site).toHaveAttribute('target', '_blank');
    expect(site.getAttribute('rel')).toContain('noreferrer');
    fireEvent.click(site);
    expect(fake.callsOf('plugin:opener|open_url')).toEqual([{ url: 'https://example.org/notes' }]);
  });
});

describe('bridge listeners', () => {
  it('are removed on unmount even when listen answers after it', async () => {
    const fake = installFakeBridge({ listenDelay: 50 });
    const handler = vi.fn();
    function Listener() {
      useEffect(() => listen('is_connected', handler), []);
      return null;
    }
    const { unmount } = render(<Listener />);
    unmount();
    fake.emit('is_connected', true);
    await advance(60);
    expect(fake.listenerCount('is_connected')).toBe(0);
    expect(handler).not.toHaveBeenCalled();
  });
});

function UpdateHarness() {
  const { dispatch } = useAppUpdate();
  useEffect(() => {
    dispatch({ type: 'CHECK_UPDATE', payload: { version: '0.5.0', currentVersion: '0.4.0' } });
    dispatch({ type: 'SHOW_UPDATING_PROGRESS', payload: true });
  }, [dispatch]);
  return <UpdateDialogPopup />;
}

describe('UpdateDialogPopup', () => {
  function start(download: FakeBridge['download']) {
    const fake = installFakeBridge({ download });
    const view = render(
      <AppUpdateProvider>
        <UpdateHarness />
      </AppUpdateProvider>,
    );
    return { fake, unmount: view.unmount };
  }

  it('downloads with a progress bar, spins for 5 s at 100 %, then offers only RESTART', async () => {
    const { fake, unmount } = start({ events: [], stall: true });
    await flush();
    expect(screen.getByText('Update in progress')).toBeInTheDocument();
    expect(screen.getByText(/Dont close/)).toHaveTextContent(
      'Please stay here while we are updating the application. Dont close the application.',
    );
    await act(async () => {
      fake.emit('updater://download', { event: 'Started', data: { contentLength: 2000 } });
      fake.emit('updater://download', { event: 'Progress', data: { chunkLength: 500 } });
    });
    expect(screen.getByTestId('update-percent')).toHaveTextContent('25%');
    await act(async () => {
      fake.emit('updater://download', { event: 'Progress', data: { chunkLength: 1500 } });
      fake.emit('updater://download', { event: 'Finished' });
    });
    expect(screen.queryByTestId('update-percent')).toBeNull();
    expect(screen.getByRole('progressbar', { name: 'Loading' })).toBeInTheDocument();
    await advance(FINISHING_MS - 1);
    expect(screen.queryByText('Update Completed')).toBeNull();
    await advance(1);
    expect(screen.getByText('Update Completed')).toBeInTheDocument();
    expect(screen.getByText('Update is now complete, Please restart the application')).toBeInTheDocument();
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['RESTART']);
    fireEvent.click(screen.getByText('RESTART'));
    expect(fake.callsOf('plugin:process|restart')).toHaveLength(1);
    unmount();
    expect(fake.listenerCount('updater://download')).toBe(0);
  });

  it.each([
    ['the download rejects', { events: [{ event: 'Started', data: { contentLength: 10 } }], reject: '"signature mismatch"' }, 0],
    ['no news for a minute', { events: [{ event: 'Started', data: { contentLength: 10 } }], stall: true }, STALL_MS],
  ])('%s shows an error whose CLOSE gives the page back', async (_name, download, wait) => {
    start(download as FakeBridge['download']);
    await flush();
    if (wait) {
      await advance(wait - 1);
      expect(screen.queryByText('Update failed')).toBeNull();
      await advance(1);
    }
    expect(screen.getByText('Update failed')).toBeInTheDocument();
    fireEvent.click(screen.getByText('CLOSE'));
    await flush();
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});

describe('UpdateDialogPopup with a download of unknown size', () => {
  function start(fake: FakeBridge) {
    render(
      <AppUpdateProvider>
        <UpdateHarness />
      </AppUpdateProvider>,
    );
    return fake;
  }
  const emit = (fake: FakeBridge, payload: unknown) =>
    act(async () => fake.emit('updater://download', payload));

  it.each([[null], [0], [undefined]])(
    'content length %o: shows how much has come, no percentage and no failure, then completes',
    async (contentLength) => {
      let install: (value: null) => void = () => {};
      const fake = start(
        installFakeBridge().answer('plugin:updater|download_and_install', () => new Promise((r) => (install = r))),
      );
      await flush();
      await emit(fake, { event: 'Started', data: { contentLength } });
      for (let i = 0; i < 3; i++) {
        await advance(STALL_MS / 2);
        await emit(fake, { event: 'Progress', data: { chunkLength: 750_000 } });
      }
      expect(screen.getByText('Update in progress')).toBeInTheDocument();
      expect(screen.queryByText('Update failed')).toBeNull();
      expect(screen.queryByTestId('update-percent')).toBeNull();
      expect(screen.getByRole('progressbar', { name: 'Downloading' })).toHaveAttribute('data-state', 'indeterminate');
      expect(screen.getByTestId('update-downloaded')).toHaveTextContent('2.3 MB');

      await emit(fake, { event: 'Finished' });
      await act(async () => install(null));
      expect(screen.getByRole('progressbar', { name: 'Loading' })).toBeInTheDocument();
      await advance(FINISHING_MS);
      expect(screen.getByText('Update Completed')).toBeInTheDocument();
    },
  );

  it('stays failed once stalled, even when the download ends later', async () => {
    let install: (value: null) => void = () => {};
    const fake = start(
      installFakeBridge().answer('plugin:updater|download_and_install', () => new Promise((r) => (install = r))),
    );
    await flush();
    await emit(fake, { event: 'Started', data: { contentLength: null } });
    await advance(STALL_MS);
    expect(screen.getByText('Update failed')).toBeInTheDocument();
    await emit(fake, { event: 'Progress', data: { chunkLength: 10 } });
    await act(async () => install(null));
    await advance(FINISHING_MS);
    expect(screen.getByText('Update failed')).toBeInTheDocument();
    expect(screen.queryByText('Update in progress')).toBeNull();
    expect(screen.queryByText('Update Completed')).toBeNull();
  });
});

describe('InterceptionOverlay', () => {
  function respond(answer: () => Promise<Response>) {
    const fetchMock = vi.fn((_url: string) => answer());
    vi.stubGlobal('fetch', fetchMock);
    return fetchMock;
  }
  const json = (status: number, body: unknown) =>
    Promise.resolve(new Response(typeof body === 'string' ? body : JSON.stringify(body), { status }));
  afterEach(() => vi.unstubAllGlobals());

  it('shows a skippable notice that CONTINUE closes, fetched for the version and channel', async () => {
    const fake = installFakeBridge({ updateServer: 'https://updates.example.org' });
    fake.answer('plugin:path|app_config_dir', '/home/d/.config/drevane-beta');
    const fetchMock = respond(() => json(200, { content: '## Welcome back', skippable: true }));
    render(<InterceptionOverlay />);
    await flush();
    expect(fetchMock.mock.calls[0][0]).toBe('https://updates.example.org/orvik/beta/0.4.0/interception.json');
    expect(screen.getByRole('heading', { name: 'Welcome back' })).toBeInTheDocument();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(screen.getByText('Welcome back')).toBeInTheDocument();
    fireEvent.click(screen.getByText('CONTINUE'));
    expect(screen.queryByText('Welcome back')).toBeNull();
    expect(fake.callsOf('plugin:analytics|track_event')).toEqual([]);
  });

  it('with skippable false leaves only CLOSE, which closes the window', async () => {
    const fake = installFakeBridge({ updateServer: 'https://updates.example.org' });
    respond(() => json(200, { content: 'Please update.', skippable: false }));
    render(<InterceptionOverlay />);
    await flush();
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['CLOSE']);
    fireEvent.click(screen.getByText('CLOSE'));
    expect(fake.callsOf('plugin:window|close')).toHaveLength(1);
  });

  it.each([
    ['404', () => json(404, 'not here'), null],
    ['network error', () => Promise.reject(new TypeError('Failed to fetch')), { message: 'Failed to fetch', name: 'TypeError' }],
    ['bad JSON', () => json(200, '{content:'), { name: 'SyntaxError' }],
    ['bad shape', () => json(200, { content: 3, skippable: 'no' }), { name: 'TypeError' }],
  ])('%s shows nothing', async (_name, answer, event) => {
    const fake = installFakeBridge({ updateServer: 'https://updates.example.org' });
    respond(answer as () => Promise<Response>);
    render(<InterceptionOverlay />);
    await flush();
    expect(screen.queryByRole('alertdialog')).toBeNull();
    const events = fake.callsOf('plugin:analytics|track_event');
    if (event === null) {
      expect(events).toEqual([]);
    } else {
      expect(events).toHaveLength(1);
      expect(events[0].event).toBe('Failed interception');
      expect(events[0].props).toMatchObject(event);
      expect(Object.keys(events[0].props as object).sort()).toEqual(['message', 'name', 'stack']);
    }
  });

  it('counts a missing update server as a failed fetch', async () => {
    const fake = installFakeBridge({ updateServer: '' });
    const fetchMock = respond(() => json(200, { content: 'x', skippable: true }));
    render(<InterceptionOverlay />);
    await flush();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(fake.callsOf('plugin:analytics|track_event')[0].event).toBe('Failed interception');
  });
});
