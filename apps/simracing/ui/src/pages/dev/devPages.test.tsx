import { describe, expect, it } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { installFakeBridge } from '../../testing/installFake';
import { renderPage } from '../../logic/testing/renderPage';

describe('recording page', { timeout: 20_000 }, () => {
  it('flips each button and invokes its command', async () => {
    const fake = installFakeBridge();
    renderPage('/telemetry-recording/');
    await screen.findByText('Telemetry Recording');
    const button = (subtitle: string) =>
      within(screen.getByText(subtitle).closest('div')!).getByRole('button');

    const clicks: [string, string, string, Record<string, unknown>][] = [
      ['Start/Stop Recording', 'Start', 'start_telemetry_recording', {}],
      ['Start/Stop Recording', 'Stop', 'stop_telemetry_recording', {}],
      ['Start/Stop Playing', 'Start', 'start_telemetry_replay', {}],
      ['Play Engine', 'Start', 'effect_profile_test', { fileName: 'Engine' }],
      ['Play ABS', 'Start', 'effect_profile_test', { fileName: 'ABS' }],
      ['Play Gearshift', 'Start', 'effect_profile_test', { fileName: 'Gearshift' }],
      ['Play RoadFeel', 'Start', 'effect_profile_test', { fileName: 'Road Feel' }],
      ['Play WheelSlip', 'Start', 'effect_profile_test', { fileName: 'WheelSlip' }],
      ['Play WheelSlip', 'Stop', 'stop_telemetry_replay', {}],
    ];
    for (const [subtitle, title, command, args] of clicks) {
      expect(button(subtitle)).toHaveTextContent(title);
      fake.calls.length = 0;
      fireEvent.click(button(subtitle));
      expect(fake.calls).toEqual([{ command, args }]);
    }
    expect(button('Start/Stop Playing')).toHaveTextContent('Stop');
  });
});

describe('graph page', { timeout: 20_000 }, () => {
  it('starts with the four wheel-slip charts, each listening to its event while shown', async () => {
    const fake = installFakeBridge();
    renderPage('/graph/');
    await screen.findByRole('heading', { name: 'Orvikon TESSARA Quellix Graph View' });
    expect(screen.getAllByRole('checkbox').filter((box) => (box as HTMLInputElement).checked)).toHaveLength(4);
    const shown = () => screen.queryAllByTestId(/^chart-/).map((chart) => chart.dataset.testid);
    expect(shown()).toEqual([
      'chart-effect_oscillator_settings_wheel_slip_front_left',
      'chart-effect_oscillator_settings_wheel_slip_front_right',
      'chart-effect_oscillator_settings_wheel_slip_rear_left',
      'chart-effect_oscillator_settings_wheel_slip_rear_right',
    ]);
    await waitFor(() => expect(fake.listenerCount('effect_oscillator_settings_wheel_slip_rear_left')).toBe(1));

    // No time labels until there are times to show.
    const rearLeft = () => within(screen.getByTestId('chart-effect_oscillator_settings_wheel_slip_rear_left')).getByRole('status');
    expect(rearLeft()).toHaveAttribute('data-time-labels', 'false');
    act(() => fake.emit('effect_oscillator_settings_wheel_slip_rear_left', { current: { gain: 0.4 } }));
    expect(rearLeft()).toHaveAttribute('data-time-labels', 'true');

    fireEvent.click(screen.getByLabelText('ABS'));
    expect(shown()[0]).toBe('chart-effect_oscillator_settings_abs');
    for (const label of ['ABS', 'Wheel Slip Front Left', 'Wheel Slip Front Right', 'Wheel Slip Rear Left', 'Wheel Slip Rear Right']) {
      fireEvent.click(screen.getByLabelText(label));
    }
    expect(shown()).toEqual([]);
    await waitFor(() => expect(fake.listenerCount('effect_oscillator_settings_wheel_slip_rear_left')).toBe(0));
  });
});
