/* Writes the X display's root window, or the part X Y WIDTH HEIGHT of it (clipped to the screen),
   as a binary PPM file: what a screenshot tool would save. A part is much quicker to take and to
   read on a busy machine.
   Usage: grab_screen OUT.ppm [X Y WIDTH HEIGHT] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    fprintf(stderr, "usage: grab_screen OUT.ppm [X Y WIDTH HEIGHT]\n");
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
  int x0 = 0, y0 = 0, width = attributes.width, height = attributes.height;
  if (argc == 6) {
    int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
    x0 = x < 0 ? 0 : x;
    y0 = y < 0 ? 0 : y;
    width = (x + w > attributes.width ? attributes.width : x + w) - x0;
    height = (y + h > attributes.height ? attributes.height : y + h) - y0;
    if (width <= 0 || height <= 0) {
      fprintf(stderr, "grab_screen: the part lies outside the screen\n");
      XCloseDisplay(display);
      return 1;
    }
  }
  XImage* image = XGetImage(display, root, x0, y0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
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
  fprintf(out, "P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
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
