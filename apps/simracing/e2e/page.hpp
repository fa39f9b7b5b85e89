#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "shell_gtk/testing/webdriver.hpp"

namespace e2e {

// The program's page as a user sees it: elements found by their visible text, their accessible
// name or their placeholder, and used through the events a pointer and a keyboard would send.
// Every step waits (bounded) for its element to appear.
class Page {
 public:
  using Result = shell_gtk::testing::WebDriver::Result;
  // Success, or a failure saying which step found nothing to act on.
  using Done = ::testing::AssertionResult;

  explicit Page(shell_gtk::testing::WebDriver& driver) : driver_(driver) {}

  // Runs `script` with the page helpers in scope (see page.cpp); its return value.
  Result run(const std::string& script, nlohmann::json arguments = nlohmann::json::array());
  // Runs `script` and waits for it to pass a value to its callback, its last argument.
  Result run_async(const std::string& script, nlohmann::json arguments = nlohmann::json::array());
  // Runs `script` until it returns something truthy.
  Result wait_for(const std::string& script, nlohmann::json arguments = nlohmann::json::array(),
                  std::chrono::milliseconds limit = std::chrono::seconds(20));

  // Waits until `script` returns something truthy.
  Done wait_until(const std::string& script, nlohmann::json arguments = nlohmann::json::array());
  // Waits until an element shows exactly `text`.
  Done wait_for_text(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Whether an element shows exactly `text` now.
  bool shows(const std::string& text);
  // Clicks the control named `name`: its visible text or its accessible name (aria-label).
  Done click(const std::string& name);
  // Clicks the control named `name` that stands with the text `label` (the innermost part of the
  // page holding both): the "Start" of one row among several.
  Done click_beside(const std::string& label, const std::string& name);
  // Waits (bounded) until the control named `name` (as for click) is where a user sees and can
  // reach it: its box wholly inside the viewport, and the element at the box's centre being it or
  // inside it. A failure names the box, the viewport and what the centre shows instead.
  Done in_view(const std::string& name);
  // Clicks the control named `name` (as for click) as a user does: once it is in view (as for
  // in_view), a real pointer click at the centre of its box, which the page hit-tests itself.
  Done click_with_pointer(const std::string& name);
  // Double-clicks the first visible element matching the CSS `selector`.
  Done double_click(const std::string& selector);
  // Types `value` into the text field with `placeholder` (or accessible name), replacing its text;
  // `then_key` (e.g. "Enter") is pressed afterwards when given.
  Done type(const std::string& field, const std::string& value, const std::string& then_key = "");
  // Opens the drop-down named `select` and picks the option `option`.
  Done choose(const std::string& select, const std::string& option);
  // Goes to `path` as the page's own links do.
  Done go_to(const std::string& path);
  std::string path();

  // Invokes a command through the page's bridge: {"ok": true, "value": ...} or {"ok": false,
  // "error": ...}.
  Result invoke(const std::string& command, nlohmann::json arguments = nlohmann::json::object());
  // Starts collecting the payloads of `event` in the page (window.__e2e.events[event]).
  Done collect(const std::string& event);
  // The payloads collected so far.
  Result collected(const std::string& event);

  // Waits for the page to draw what it shows, then saves the viewport as PNG.
  Done screenshot(const std::filesystem::path& file);

 private:
  // The control named `name` once it is in view (bounded wait): its box, the centre of its box and
  // the viewport, or a failure naming what the centre shows instead.
  Result seen_in_view(const std::string& name);
  Done step(const std::string& what, const std::string& script, nlohmann::json arguments);

  shell_gtk::testing::WebDriver& driver_;
};

}  // namespace e2e
