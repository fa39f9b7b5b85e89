/*
 * Fakes a key chord on the X display through the XTest extension, opening and closing a display
 * connection on each call.
 */
#include "key_press.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool press_keys(const std::vector<std::string>& keys) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  for (const auto& key : keys) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(key.c_str())), True, 0);
  }
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(key->c_str())), False, 0);
  }
  // Flushes the fake events to the server before the connection is closed.
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}
