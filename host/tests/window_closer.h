#pragma once

#include <string>

// Asks a window to close the way a window manager's close button does: a WM_PROTOCOLS client
// message carrying WM_DELETE_WINDOW. The display connection is opened beforehand, so sending
// is quick. Kept apart because the X headers define macros that clash with test headers.
class WindowCloser {
 public:
  WindowCloser();
  ~WindowCloser();
  WindowCloser(const WindowCloser&) = delete;
  WindowCloser& operator=(const WindowCloser&) = delete;

  // The window id as xdotool prints it (decimal).
  bool close(const std::string& window);

 private:
  void* display_;
};
