/*
 * Polls the X display until process `pid` has a top-level, viewable window whose pixels vary. Each
 * poll lists the root's children, reads _NET_WM_PID from each viewable one, and samples the pixels
 * of a match. The Xlib error handler is replaced for the whole wait, so a window that vanishes
 * mid-poll does not end the program. The unique_ptr closes the display on every return.
 */
#include "window_watch.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <thread>

namespace whole_program {
namespace {

using Clock = std::chrono::steady_clock;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

std::optional<pid_t> window_pid(Display* display, Window window, Atom pid_atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &left, &data) != Success) {
    return std::nullopt;
  }
  std::optional<pid_t> pid;
  if (data != nullptr && format == 32 && count == 1) {
    // Xlib hands format-32 property data back as an array of long, so the value is read as
    // unsigned long.
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// Whether a grid of pixels across the window holds more than one colour.
bool drawn(Display* display, Window window, const XWindowAttributes& attributes) {
  // The whole window is fetched but only every fourth pixel in each direction is compared with the
  // top-left one. Differences that fall only between those sample points leave the window counted
  // as not drawn.
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const unsigned long first = XGetPixel(image, 0, 0);
  bool varied = false;
  for (int y = 0; y < attributes.height && !varied; y += 4) {
    for (int x = 0; x < attributes.width && !varied; x += 4) {
      varied = XGetPixel(image, x, y) != first;
    }
  }
  XDestroyImage(image);
  return varied;
}

bool drawn_window_of(Display* display, pid_t pid, Atom pid_atom) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return false;
  }
  bool found = false;
  // The search stops at the first drawn window of the pid. An undrawn window of the pid does not
  // stop it.
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    // The pid is checked first, so pixels are fetched only for the process's own windows.
    found = window_pid(display, children[i], pid_atom) == pid &&
            drawn(display, children[i], attributes);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// A window that goes between the query and the reading of its pixels is not an error here.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::optional<Clock::time_point> wait_for_drawn_window(pid_t pid, std::chrono::milliseconds limit) {
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return std::nullopt;
  // The error handler is process-wide, so the previous one is kept and put back before returning.
  const auto previous = XSetErrorHandler(ignore_errors);
  const Atom pid_atom = XInternAtom(display.get(), "_NET_WM_PID", False);
  const auto end = Clock::now() + limit;
  std::optional<Clock::time_point> seen;
  // With a zero or negative `limit`, the loop never runs and the result is nothing.
  while (!seen && Clock::now() < end) {
    if (drawn_window_of(display.get(), pid, pid_atom)) {
      seen = Clock::now();
    } else {
      // Each miss waits 10 ms on top of the time the X queries took.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  XSetErrorHandler(previous);
  return seen;
}

}  // namespace whole_program
