// A system tray of the older kind, as X11 panels offer it: it owns the tray's selection on the
// display's first screen until it is ended, and says "ready" once it does. Each icon that asks to
// dock it reports with "asked", and docks, which it reports with "docked" unless the icon has gone
// meanwhile; with the argument "--takes-no-icons" it leaves them where they are.

#include <X11/Xlib.h>

#include <cstdio>
#include <string_view>

namespace {

constexpr long kRequestDock = 0;

void say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

/// Set when the display refused a request since it was last cleared.
bool refused = false;

// An icon may be gone by the time its request to dock is read, as when its program makes it anew.
// A real tray lets such a request fail; Xlib's own handler would end the program.
int note_refusal(Display* /*display*/, XErrorEvent* /*error*/) {
  refused = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool takes_icons = argc < 2 || std::string_view(argv[1]) != "--takes-no-icons";
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  XSetErrorHandler(note_refusal);
  const Window owner =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  const Atom opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
  XSetSelectionOwner(display, selection, owner, CurrentTime);
  XSync(display, False);
  if (XGetSelectionOwner(display, selection) != owner) return 1;
  say("ready");
  for (XEvent event;;) {
    XNextEvent(display, &event);
    const XClientMessageEvent& message = event.xclient;
    if (event.type != ClientMessage || message.message_type != opcode) continue;
    if (message.data.l[1] != kRequestDock) continue;
    say("asked");
    if (!takes_icons) continue;
    // As a real tray does: the save set hands the icon back to the root window when this ends.
    const auto icon = static_cast<Window>(message.data.l[2]);
    refused = false;
    XAddToSaveSet(display, icon);
    XReparentWindow(display, icon, owner, 0, 0);
    XSync(display, False);
    if (!refused) say("docked");
  }
}
