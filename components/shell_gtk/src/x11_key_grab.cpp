/*
 * Grabs keys on the X11 root window, so the app sees them whichever window has the focus, and
 * turns their presses and releases into handler calls. The constructor installs a GDK filter on
 * the root window. add grabs a keycode with its modifiers once for each combination of lock
 * modifiers. filter matches incoming key events against those grabs and consumes the ones it
 * reports. Without an X11 display, construction does nothing, add refuses, and removal only clears
 * the map.
 */
#include "x11_key_grab.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace shell_gtk {
namespace {

// The lock modifiers a grab must ignore: Caps Lock, Num Lock (Mod2) and Scroll Lock (Mod5 on most
// maps); every combination of them is grabbed too.
constexpr unsigned kLockMasks[] = {LockMask, Mod2Mask, Mod5Mask};
// Only these four modifiers are compared on a press, so lock states and other modifier bits don't
// prevent a match.
constexpr unsigned kMatchedMasks = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;

unsigned x_modifiers(const Accelerator& accelerator) {
  unsigned mask = 0;
  if (accelerator.modifiers & Accelerator::Control) mask |= ControlMask;
  if (accelerator.modifiers & Accelerator::Shift) mask |= ShiftMask;
  if (accelerator.modifiers & Accelerator::Alt) mask |= Mod1Mask;
  if (accelerator.modifiers & Accelerator::Super) mask |= Mod4Mask;
  return mask;
}

template <typename Each>
void for_each_lock_combination(unsigned modifiers, Each each) {
  // Eight passes for three lock masks. For example, combination 5 (bits 0 and 2) adds LockMask and
  // Mod5Mask to the modifiers.
  for (unsigned combination = 0; combination < (1u << std::size(kLockMasks)); ++combination) {
    unsigned mask = modifiers;
    for (unsigned bit = 0; bit < std::size(kLockMasks); ++bit) {
      if (combination & (1u << bit)) mask |= kLockMasks[bit];
    }
    each(mask);
  }
}

GdkDisplay* x11_display() {
  GdkDisplay* display = gdk_display_get_default();
  // Null both when there is no display and when GDK runs on a backend other than X11.
  return display != nullptr && GDK_IS_X11_DISPLAY(display) ? display : nullptr;
}

}  // namespace

X11KeyGrab::X11KeyGrab() {
  GdkDisplay* display = x11_display();
  if (display == nullptr) return;
  // A held key then repeats as presses without releases in between.
  XkbSetDetectableAutoRepeat(GDK_DISPLAY_XDISPLAY(display), True, nullptr);
  // this is the filter's data, so the object must stay at one address while the filter is
  // installed; the destructor removes the filter with the same pointer.
  gdk_window_add_filter(gdk_get_default_root_window(),
                        reinterpret_cast<GdkFilterFunc>(&X11KeyGrab::filter), this);
}

X11KeyGrab::~X11KeyGrab() {
  remove_all();
  // Without an X11 display, the constructor added no filter, so there is none to remove.
  if (x11_display() == nullptr) return;
  gdk_window_remove_filter(gdk_get_default_root_window(),
                           reinterpret_cast<GdkFilterFunc>(&X11KeyGrab::filter), this);
}

bool X11KeyGrab::contains(const Accelerator& accelerator) const {
  return grabs_.contains(gtk_accelerator(accelerator));
}

std::expected<void, std::string> X11KeyGrab::add(const Accelerator& accelerator, Handler handler) {
  const std::string name = gtk_accelerator(accelerator);
  // Grabs are keyed by GTK accelerator name, so a second add of the same accelerator is refused
  // before any X call.
  if (grabs_.contains(name)) return std::unexpected("already registered");
  GdkDisplay* display = x11_display();
  if (display == nullptr) return std::unexpected("global shortcuts need an X11 display");
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const KeySym keysym = XStringToKeysym(accelerator.key.c_str());
  // The key text must be an X keysym name; an unknown name and a keysym that no key produces both
  // end as keycode 0 and are refused.
  const int keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(xdisplay, keysym);
  if (keycode == 0)
    return std::unexpected("the key " + accelerator.key + " is not on the keyboard");

  Grab grab{keycode, x_modifiers(accelerator), std::move(handler)};
  const Window root = GDK_WINDOW_XID(gdk_get_default_root_window());
  // X errors from the grabs are trapped rather than reported, and XSync makes the server deliver
  // them before the trap is popped.
  gdk_x11_display_error_trap_push(display);
  for_each_lock_combination(grab.modifiers, [&](unsigned mask) {
    XGrabKey(xdisplay, keycode, mask, root, False, GrabModeAsync, GrabModeAsync);
  });
  XSync(xdisplay, False);
  if (gdk_x11_display_error_trap_pop(display) != 0) {
    // Releases whichever combinations did succeed, so that a partial grab is not left behind.
    ungrab(grab);
    return std::unexpected("another program holds this shortcut");
  }
  grabs_.emplace(name, std::move(grab));
  return {};
}

void X11KeyGrab::remove_all() {
  for (const auto& [name, grab] : grabs_) ungrab(grab);
  grabs_.clear();
}

void X11KeyGrab::ungrab(const Grab& grab) {
  GdkDisplay* display = x11_display();
  if (display == nullptr) return;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const Window root = GDK_WINDOW_XID(gdk_get_default_root_window());
  gdk_x11_display_error_trap_push(display);
  for_each_lock_combination(grab.modifiers,
                            [&](unsigned mask) { XUngrabKey(xdisplay, grab.keycode, mask, root); });
  XSync(xdisplay, False);
  // Errors from ungrabbing are dropped.
  gdk_x11_display_error_trap_pop_ignored(display);
}

int X11KeyGrab::filter(void* xevent, void*, void* data) {
  auto* self = static_cast<X11KeyGrab*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  // Events other than key presses and releases pass on to GDK untouched.
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  const auto& key = event->xkey;
  for (auto& [name, grab] : self->grabs_) {
    if (static_cast<int>(key.keycode) != grab.keycode) continue;
    if (event->type == KeyPress) {
      // Key repeat sends presses while the key is held: one press is reported.
      if ((key.state & kMatchedMasks) != grab.modifiers || grab.down) continue;
      grab.down = true;
      grab.handler(true);
      // A reported event is removed, so GDK doesn't deliver it further.
      return GDK_FILTER_REMOVE;
    }
    // The modifiers may be let go first: a release ends whatever press was reported.
    if (!grab.down) continue;
    grab.down = false;
    grab.handler(false);
    // A release is consumed only when it ends a reported press; other releases of the key continue
    // to GDK.
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace shell_gtk
