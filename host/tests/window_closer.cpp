/*
 * Builds a WM_PROTOCOLS client message naming WM_DELETE_WINDOW, sends it to the window over the
 * connection opened at construction, and flushes it.
 */
#include "window_closer.h"

#include <X11/Xlib.h>

WindowCloser::WindowCloser() : display_(XOpenDisplay(nullptr)) {}

WindowCloser::~WindowCloser() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

bool WindowCloser::close(const std::string& window) {
  auto* display = static_cast<Display*>(display_);
  // Returns false when XOpenDisplay failed in the constructor.
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  // std::stoul throws on text that is not a number.
  event.xclient.window = static_cast<Window>(std::stoul(window));
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  // Xlib buffers requests, so without the flush the event may not leave yet.
  XFlush(display);
  return sent != 0;
}
