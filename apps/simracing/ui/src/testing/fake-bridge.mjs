// A scriptable stand-in for the bridge the shell injects (window.__DREVANE__). Used by the unit
// tests (imported) and by the browser tests (its text is injected before the page loads, with the
// `export` keyword dropped), so it is plain JavaScript without imports.

export function createFakeBridge(scenario = {}) {
  const listeners = new Map(); // event -> Map<id, handler>
  const answers = new Map(); // command -> (args, fake) => answer
  let nextListenerId = 1;

  const fake = {
    config: { updateServer: scenario.updateServer ?? '' },
    /** Every invoke, in order: {command, args}. */
    calls: [],
    /** Delay in ms before `listen` answers with the listener id (0: next microtask). */
    listenDelay: scenario.listenDelay ?? 0,
    /** Events the fake updater emits during download_and_install, then its answer. */
    download: scenario.download ?? {
      events: [
        { event: 'Started', data: { contentLength: 1000 } },
        { event: 'Progress', data: { chunkLength: 400 } },
        { event: 'Progress', data: { chunkLength: 600 } },
        { event: 'Finished' },
      ],
      reject: undefined,
      stall: false,
    },

    invoke(command, args = {}) {
      fake.calls.push({ command, args });
      const answer = answers.get(command);
      if (!answer) return Promise.reject(JSON.stringify(`unknown command ${command}`));
      try {
        return Promise.resolve(answer(args, fake));
      } catch (reason) {
        return Promise.reject(reason);
      }
    },

    listen(event, handler) {
      const id = nextListenerId++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return new Promise((resolve) => {
        if (fake.listenDelay > 0) setTimeout(() => resolve(id), fake.listenDelay);
        else resolve(id);
      });
    },

    unlisten(event, id) {
      listeners.get(event)?.delete(id);
      return Promise.resolve();
    },

    // ---- scripting ----
    /** `answer` is a value, or a function (args, fake) returning the value (or a promise). */
    answer(command, answer) {
      answers.set(command, typeof answer === 'function' ? answer : () => answer);
      return fake;
    },
    /** Makes `command` reject with `reason` (a JSON string or null, as the shell does). */
    reject(command, reason = null) {
      answers.set(command, () => Promise.reject(reason));
      return fake;
    },
    emit(event, payload) {
      for (const handler of [...(listeners.get(event)?.values() ?? [])]) handler(payload);
    },
    listenerCount(event) {
      return listeners.get(event)?.size ?? 0;
    },
    callsOf(command) {
      return fake.calls.filter((call) => call.command === command).map((call) => call.args);
    },
  };

  const uiCommands = [
    'open_folder', 'save_profile', 'play_effects', 'pause_effects', 'update_profile',
    'delete_profile', 'import_profile', 'load_effects_set', 'download_profile',
    'load_current_effect', 'effect_profile_test', 'save_effects_profile', 'save_effect_settings',
    'stop_telemetry_replay', 'save_effects_settings', 'start_telemetry_replay',
    'set_current_effect_set', 'stop_telemetry_recording', 'start_telemetry_recording',
    'load_effect_profiles_names',
  ];
  for (const command of uiCommands) fake.answer(command, null);
  fake.answer('get_app_state', { setup: true });
  fake.answer('load_profiles', []);
  fake.answer('load_effect_settings', {
    effectSetName: 'INTERNAL:IMMERSIVE',
    gain: { seat: 50, backrest: 50 },
  });
  fake.reject('get_game_id', JSON.stringify('no game running'));
  fake.answer('plugin:app|name', 'Orvikon TESSARA Quellix');
  fake.answer('plugin:app|version', '0.4.0');
  fake.answer('plugin:path|app_config_dir', '/home/driver/.config/drevane');
  fake.answer('plugin:opener|open_url', null);
  fake.answer('plugin:window|close', null);
  fake.answer('plugin:process|restart', () => new Promise(() => {}));
  fake.answer('plugin:global-shortcut|is_registered', false);
  fake.answer('plugin:global-shortcut|register', null);
  fake.answer('plugin:global-shortcut|unregister_all', null);
  fake.answer('plugin:updater|check', null);
  fake.answer('plugin:analytics|track_event', null);
  fake.answer('plugin:updater|download_and_install', (_args, self) => {
    const { events, reject, stall } = self.download;
    for (const payload of events) self.emit('updater://download', payload);
    if (reject !== undefined) return Promise.reject(reject);
    if (stall) return new Promise(() => {});
    return null;
  });

  for (const [command, value] of Object.entries(scenario.answers ?? {})) fake.answer(command, value);
  for (const [command, reason] of Object.entries(scenario.rejections ?? {})) fake.reject(command, reason);
  return fake;
}
