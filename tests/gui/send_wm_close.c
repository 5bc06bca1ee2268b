/* Asks a top-level window, found by its exact title, to close the way a window manager's close
 * button does: a WM_DELETE_WINDOW client message. Xvfb runs no window manager, so tests send it.
 * Usage: send_wm_close TITLE [TIMEOUT_SECONDS]; exits 0 when sent, 1 when no such window. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static Window find_by_title(Display* display, Window window, const char* title) {
  char* name = NULL;
  if (XFetchName(display, window, &name) && name) {
    int match = strcmp(name, title) == 0;
    XFree(name);
    if (match) return window;
  }
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i) found = find_by_title(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s TITLE [TIMEOUT_SECONDS]\n", argv[0]);
    return 2;
  }
  int timeout = argc > 2 ? atoi(argv[2]) : 10;
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "cannot open display\n");
    return 2;
  }
  Window target = 0;
  for (int waited = 0; waited <= timeout * 10 && !target; ++waited) {
    target = find_by_title(display, DefaultRootWindow(display), argv[1]);
    if (!target) usleep(100000);
  }
  if (!target) {
    XCloseDisplay(display);
    return 1;
  }
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}
