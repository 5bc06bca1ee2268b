/* Writes the X display's root window as a binary PPM file: what a screenshot tool would save.
   Usage: grab_screen OUT.ppm */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: grab_screen OUT.ppm\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "grab_screen: no display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height, AllPlanes,
                            ZPixmap);
  if (!image) {
    fprintf(stderr, "grab_screen: no image\n");
    XCloseDisplay(display);
    return 1;
  }
  FILE* out = fopen(argv[1], "wb");
  if (!out) {
    perror(argv[1]);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 1;
  }
  fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      fputc((int)((p >> 16) & 255), out);
      fputc((int)((p >> 8) & 255), out);
      fputc((int)(p & 255), out);
    }
  fclose(out);
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
