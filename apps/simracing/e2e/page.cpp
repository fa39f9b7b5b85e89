/*
 * Drives the program's web view through driver_ by running JavaScript in it. Scripts sent with
 * run() are prefixed with kHelpers, whose `e2e` object finds elements by text, accessible name or
 * placeholder and dispatches mouse and keyboard events. wait_for() reruns a script until it
 * returns something truthy. step() turns that into a test assertion that names the action. Each
 * action script returns false while its target is missing or disabled, so clicks, typing and
 * choices wait for the page to catch up. invoke, collect and collected reach the program's
 * `window.__DREVANE__` bridge through the driver directly.
 */
#include "page.hpp"

#include <thread>
#include <utility>

namespace e2e {
namespace {

// The helpers every script runs with. Events are dispatched as a mouse and a keyboard send them
// (pointer, mouse, then click; keydown and keyup), so that the page's widgets react as they do
// to a user: some open on pointerdown, some on click.
constexpr const char* kHelpers = R"JS(
const e2e = {
  visible(el) {
    return !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  },
  text(el) {
    return (el.innerText ?? el.textContent ?? '').replace(/\s+/g, ' ').trim();
  },
  // The innermost visible elements showing exactly `text`.
  withText(text) {
    const found = [...document.body.querySelectorAll('*')].filter(
        (el) => this.visible(el) && this.text(el) === text);
    return found.filter((el) => !found.some((other) => other !== el && el.contains(other)));
  },
  // A control by its accessible name, else by its visible text.
  named(name) {
    const labelled = [...document.querySelectorAll('[aria-label]')].find(
        (el) => this.visible(el) && el.getAttribute('aria-label') === name);
    return labelled ?? this.withText(name)[0] ?? null;
  },
  field(name) {
    return [...document.querySelectorAll('input, textarea')].find(
        (el) => this.visible(el) &&
            (el.getAttribute('placeholder') === name || el.getAttribute('aria-label') === name)) ?? null;
  },
  at(el, extra) {
    el.scrollIntoView({ block: 'center' });
    const box = el.getBoundingClientRect();
    return { bubbles: true, cancelable: true, composed: true, view: window, button: 0,
             clientX: box.x + box.width / 2, clientY: box.y + box.height / 2, ...extra };
  },
  pointer(el, type, buttons) {
    el.dispatchEvent(new PointerEvent(type, this.at(el, {
        buttons, pointerId: 1, pointerType: 'mouse', isPrimary: true })));
  },
  press(el) {
    this.pointer(el, 'pointerdown', 1);
    el.dispatchEvent(new MouseEvent('mousedown', this.at(el, { buttons: 1 })));
  },
  click(el) {
    this.press(el);
    el.focus?.();
    this.pointer(el, 'pointerup', 0);
    el.dispatchEvent(new MouseEvent('mouseup', this.at(el, { buttons: 0 })));
    el.dispatchEvent(new MouseEvent('click', this.at(el, { buttons: 0 })));
  },
  doubleClick(el) {
    this.click(el);
    this.click(el);
    el.dispatchEvent(new MouseEvent('dblclick', this.at(el, { buttons: 0, detail: 2 })));
  },
  key(el, key) {
    el.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    el.dispatchEvent(new KeyboardEvent('keyup', { key, bubbles: true, cancelable: true }));
  },
  type(el, value) {
    el.focus();
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set;
    setter.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  },
};
)JS";

}  // namespace

// The helpers and the script are sent as one text, so `e2e` is in scope in every script run here.
Page::Result Page::run(const std::string& script, nlohmann::json arguments) {
  return driver_.execute(std::string(kHelpers) + script, std::move(arguments));
}

// The script is sent without kHelpers, so `e2e` is not defined in it.
Page::Result Page::run_async(const std::string& script, nlohmann::json arguments) {
  return driver_.execute_async(script, std::move(arguments));
}

// Truthiness follows JavaScript: null, false, 0 and "" mean not yet, and so does a failed run. Any
// object counts as done, including one like `{error: ...}`, so callers must look inside it. The
// do-while runs the script at least once even with a zero limit. A 5 s limit with 100 ms pauses
// gives about 50 tries.
Page::Result Page::wait_for(const std::string& script, nlohmann::json arguments,
                            std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Result last = std::unexpected(std::string("never ran"));
  do {
    last = run(script, arguments);
    if (last && !last->is_null() && *last != false && *last != 0 && *last != "") return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  // The failure carries the script, its arguments and the last answer or error, so a timeout shows
  // what the page last said.
  return std::unexpected("timed out waiting for `" + script + "` with " + arguments.dump() +
                         "; last: " + (last ? last->dump() : last.error()));
}

// Only success or failure is kept: the script's value is dropped once it counts as done.
Page::Done Page::step(const std::string& what, const std::string& script,
                      nlohmann::json arguments) {
  const auto done = wait_for(script, std::move(arguments));
  if (!done) return ::testing::AssertionFailure() << what << ": " << done.error();
  return ::testing::AssertionSuccess();
}

Page::Done Page::wait_until(const std::string& script, nlohmann::json arguments) {
  return step("wait", script, std::move(arguments));
}

// The failure names only the text, not the script or the last answer.
Page::Done Page::wait_for_text(const std::string& text, std::chrono::milliseconds limit) {
  const auto shown = wait_for("return e2e.withText(arguments[0]).length > 0;", {text}, limit);
  if (!shown) return ::testing::AssertionFailure() << "\"" << text << "\" never showed";
  return ::testing::AssertionSuccess();
}

// Checks once, without waiting, and reports false for a script error as well as for absent text.
bool Page::shows(const std::string& text) {
  const auto shown = run("return e2e.withText(arguments[0]).length > 0;", {text});
  return shown && *shown == true;
}

// `e2e.named` prefers a visible element with exactly that aria-label over one showing that text. A
// disabled control makes the script return false, so the click waits until it is enabled.
Page::Done Page::click(const std::string& name) {
  return step("click \"" + name + "\"", R"JS(
    const el = e2e.named(arguments[0]);
    if (!el || el.disabled) return false;
    e2e.click(el);
    return true;
  )JS",
              {name});
}

// Climbs from the first element showing `label`, ancestor by ancestor, and clicks a matching
// control inside the nearest ancestor that has one. So for an "Engine" row with its own "Tune"
// button, that row's button is taken before any "Tune" further up the tree.
Page::Done Page::click_beside(const std::string& label, const std::string& name) {
  return step("click \"" + name + "\" beside \"" + label + "\"", R"JS(
    const [label, name] = arguments;
    const matches = (el) => e2e.visible(el) && !el.disabled &&
        (el.getAttribute('aria-label') === name || e2e.text(el) === name);
    for (let part = e2e.withText(label)[0]; part; part = part.parentElement) {
      const control = [...part.querySelectorAll('button, [role]')].find(matches);
      if (control) {
        e2e.click(control);
        return true;
      }
    }
    return false;
  )JS",
              {label, name});
}

// ok needs the control's box wholly inside the viewport and the element found at its centre to be
// the control or inside it, so a control covered by another element fails. The check is retried
// every 100 ms for up to 10 s.
Page::Result Page::seen_in_view(const std::string& name) {
  // Scrolls nothing: the page is judged as the user finds it.
  constexpr const char* kSeen = R"JS(
    const named = e2e.named(arguments[0]);
    if (!named) return { ok: false, seen: 'nothing of that name' };
    const control = named.closest('button, a, input, [role]') ?? named;
    const box = control.getBoundingClientRect();
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight;
    const centre = [box.x + box.width / 2, box.y + box.height / 2];
    const hit = document.elementFromPoint(...centre);
    const inside = box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height;
    return {
      ok: inside && hit !== null && control.contains(hit),
      box: [box.left, box.top, box.right, box.bottom].map(Math.round),
      centre,
      viewport: [width, height],
      at_centre: hit ? `${hit.tagName.toLowerCase()} "${e2e.text(hit).slice(0, 40)}"` : 'nothing',
    };
  )JS";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  Result seen = run(kSeen, {name});
  while (!(seen && seen->value("ok", false)) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    seen = run(kSeen, {name});
  }
  // A script error and a control that is not in view are reported apart. The latter includes the
  // box, viewport and what lies at the centre.
  if (!seen) return std::unexpected("\"" + name + "\": " + seen.error());
  if (!seen->value("ok", false)) {
    return std::unexpected("\"" + name + "\" is not in view: " + seen->dump());
  }
  return seen;
}

Page::Done Page::in_view(const std::string& name) {
  const auto seen = seen_in_view(name);
  if (!seen) return ::testing::AssertionFailure() << seen.error();
  return ::testing::AssertionSuccess();
}

// Clicks through the driver at the centre measured by seen_in_view, rather than with dispatched
// events, so only a control in view can be clicked this way.
Page::Done Page::click_with_pointer(const std::string& name) {
  const auto seen = seen_in_view(name);
  if (!seen) return ::testing::AssertionFailure() << seen.error();
  const auto& centre = (*seen)["centre"];
  if (const auto clicked = driver_.click_at(centre[0].get<double>(), centre[1].get<double>());
      !clicked) {
    return ::testing::AssertionFailure()
           << "pointer click at \"" << name << "\" " << centre.dump() << ": " << clicked.error();
  }
  return ::testing::AssertionSuccess();
}

// `selector` is a CSS selector, and its first visible match is used. `e2e.doubleClick` sends two
// full clicks, then a dblclick with detail 2.
Page::Done Page::double_click(const std::string& selector) {
  return step("double-click " + selector, R"JS(
    const el = [...document.querySelectorAll(arguments[0])].find((el) => e2e.visible(el));
    if (!el) return false;
    e2e.doubleClick(el);
    return true;
  )JS",
              {selector});
}

// `e2e.type` writes the value through the element prototype's setter, bypassing any setter on the
// element itself. It then fires an input event.
Page::Done Page::type(const std::string& field, const std::string& value,
                      const std::string& then_key) {
  auto typed = step("type into \"" + field + "\"", R"JS(
    const el = e2e.field(arguments[0]);
    if (!el) return false;
    e2e.type(el, arguments[1]);
    return true;
  )JS",
                    {field, value});
  // Nothing is pressed when typing failed or no key was asked for.
  if (!typed || then_key.empty()) return typed;
  // The key in a script of its own: the page has taken the typed text in by then.
  return step("press " + then_key + " in \"" + field + "\"", R"JS(
    const el = e2e.field(arguments[0]);
    if (!el) return false;
    e2e.key(el, arguments[1]);
    return true;
  )JS",
              {field, then_key});
}

// The open script presses only while the list is still closed and succeeds once aria-expanded is
// "true". The option is then looked up among all visible role=option elements by exact text, not
// only those of this select.
Page::Done Page::choose(const std::string& select, const std::string& option) {
  // The drop-down opens on a pointer press; an option is taken with Enter, as from the keyboard.
  if (auto opened = step("open \"" + select + "\"", R"JS(
        const el = e2e.named(arguments[0]);
        if (!el || el.disabled) return false;
        if (el.getAttribute('aria-expanded') !== 'true') e2e.press(el);
        return el.getAttribute('aria-expanded') === 'true';
      )JS",
                         {select});
      !opened) {
    return opened;
  }
  return step("pick \"" + option + "\" in \"" + select + "\"", R"JS(
    const el = [...document.querySelectorAll('[role=option]')].find(
        (el) => e2e.visible(el) && e2e.text(el) === arguments[0]);
    if (!el) return false;
    el.focus();
    e2e.key(el, 'Enter');
    return true;
  )JS",
              {option});
}

// The new entry takes the current entry's __TSR_index plus one, or 1 when there is none. So from
// index 3 it pushes index 4 with keys "e2e4". It then waits until the pathname equals `path`.
Page::Done Page::go_to(const std::string& path) {
  // The router follows the history's own push, with the entry state it writes itself.
  const auto pushed = run(R"JS(
    const index = (window.history.state?.__TSR_index ?? 0) + 1;
    window.history.pushState({ __TSR_index: index, __TSR_key: 'e2e' + index, key: 'e2e' + index },
                             '', arguments[0]);
    return true;
  )JS",
                          {path});
  if (!pushed) return ::testing::AssertionFailure() << "go to " << path << ": " << pushed.error();
  return step("arrive at " + path, "return window.location.pathname === arguments[0];", {path});
}

// An empty string stands for a failed script or a non-string pathname.
std::string Page::path() {
  const auto where = run("return window.location.pathname;");
  return where && where->is_string() ? where->get<std::string>() : std::string();
}

// A resolved command comes back as `{ok: true, value}` and a rejected one as `{ok: false, error}`.
// A driver error is returned as the unexpected side. The helpers are not included.
Page::Result Page::invoke(const std::string& command, nlohmann::json arguments) {
  return driver_.execute_async(R"JS(
    const [command, args, done] = arguments;
    window.__DREVANE__.invoke(command, args).then(
        (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));
  )JS",
                               {command, std::move(arguments)});
}

// Each call empties the event's list before listening, so calling again drops what was gathered.
// Success needs the listen promise to resolve; a rejection is reported as its string.
Page::Done Page::collect(const std::string& event) {
  const auto listening = driver_.execute_async(R"JS(
    const [event, done] = arguments;
    window.__e2e_events = window.__e2e_events ?? {};
    window.__e2e_events[event] = [];
    window.__DREVANE__.listen(event, (payload) => window.__e2e_events[event].push(payload))
        .then(() => done(true), (error) => done(String(error)));
  )JS",
                                               {event});
  if (!listening || *listening != true) {
    return ::testing::AssertionFailure() << "cannot listen to " << event << ": "
                                         << (listening ? listening->dump() : listening.error());
  }
  return ::testing::AssertionSuccess();
}

// An empty array comes back when collect never ran for this event.
Page::Result Page::collected(const std::string& event) {
  return driver_.execute("return (window.__e2e_events ?? {})[arguments[0]] ?? [];", {event});
}

// `arguments[0]` is the driver's completion callback. After the two frames it is called a further
// 300 ms later, and only then is the shot taken.
Page::Done Page::screenshot(const std::filesystem::path& file) {
  // A screenshot right after a change can show the frame before it: wait for two more.
  const auto drawn = driver_.execute_async(
      "requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(arguments[0], 300)));");
  if (!drawn) return ::testing::AssertionFailure() << "no frame drawn: " << drawn.error();
  const auto shot = driver_.screenshot(file);
  if (!shot) return ::testing::AssertionFailure() << "screenshot " << file << ": " << shot.error();
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
