#pragma once

#include <expected>
#include <functional>
#include <map>
#include <string>

#include "shell_gtk/accelerator.hpp"

namespace shell_gtk {

// System-wide key grabs on the X11 root window, reported as presses and releases. The grab
// matches the key's keycode and exactly the accelerator's modifiers, whatever the lock keys
// (Caps, Num, Scroll) are; a shifted letter is matched by its key, not by the letter it types.
// Main thread only.
class X11KeyGrab {
 public:
  using Handler = std::function<void(bool pressed)>;

  X11KeyGrab();
  ~X11KeyGrab();
  X11KeyGrab(const X11KeyGrab&) = delete;
  X11KeyGrab& operator=(const X11KeyGrab&) = delete;

  bool contains(const Accelerator& accelerator) const;
  // Grabs the accelerator; fails when the display is not X11, the key is unknown there, or another
  // program holds the same grab.
  std::expected<void, std::string> add(const Accelerator& accelerator, Handler handler);
  void remove_all();

 private:
  struct Grab {
    int keycode;
    unsigned modifiers;
    Handler handler;
    bool down = false;
  };
  static int filter(void* xevent, void* event, void* data);
  void ungrab(const Grab& grab);

  std::map<std::string, Grab> grabs_;  // by GTK accelerator text
};

}  // namespace shell_gtk
