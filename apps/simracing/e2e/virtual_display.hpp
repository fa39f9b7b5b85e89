#pragma once

#include <sys/types.h>

#include <string>

namespace e2e {

// An X server of its own (Xvfb) for one scenario, on the first free display number, which the X
// server picks and reports itself, so that scenarios started together never race for one. While
// it lives, this process's DISPLAY names it and WAYLAND_DISPLAY is unset, so that the programs it
// starts open their windows there; it is stopped when the object goes.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":N"

 private:
  pid_t server_ = -1;
  std::string name_;
};

}  // namespace e2e
