// A system tray of the older kind, as X11 panels offer it: it owns the tray's selection on the
// display's first screen until it is ended, and says "ready" once it does. It docks no icon.

#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Window owner =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  XSetSelectionOwner(display, selection, owner, CurrentTime);
  XSync(display, False);
  if (XGetSelectionOwner(display, selection) != owner) return 1;
  std::puts("ready");
  std::fflush(stdout);
  for (XEvent event;;) XNextEvent(display, &event);
}
