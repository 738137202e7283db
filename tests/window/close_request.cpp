// farhaven-close-request WINDOW: asks an X11 window to close, as a window
// manager does when its close button is clicked: a WM_PROTOCOLS client
// message with WM_DELETE_WINDOW (the program decides what to do; nothing is
// destroyed or killed). Exit code 0 once sent, 1 when it cannot be.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: farhaven-close-request WINDOW_ID\n");
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "farhaven-close-request: cannot open the display\n");
    return 1;
  }
  Window window = Window(std::strtoul(argv[1], nullptr, 0));
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  if (!sent) {
    std::fprintf(stderr, "farhaven-close-request: could not send to window %s\n", argv[1]);
    return 1;
  }
  return 0;
}
