#pragma once
// The X server's errors, where SDL shows the window through X11. Xlib's own handlers end the
// process with exit status 1 on any error, with nothing saved: on a request about a window
// already gone (SDL wakes its own waits with a message to the window, and one can come as the
// window is destroyed) and when the connection to the server is gone (the desktop session
// ended, the server stopped, the connection to a remote display broken).
// Rules for callers:
// - Call before SDL's video is initialised, on the thread that calls SDL: SDL keeps the handler
//   it finds, calls it from its own and puts it back as it ends (and the last error can come as
//   the connection closes). Nothing happens where Xlib is not installed.
// - An error about a request is dropped: SDL checks what it needs by the return values.
// - displayLost is called on that thread, from inside Xlib, once the connection is gone; it
//   must not call SDL or Xlib again, and must not return.

[[nodiscard]] bool WatchXErrors(void (*displayLost)());
