/* Writes a region of the X display as numbered binary PPM files, one every interval: a burst of
   screenshots of a small window, quick enough to catch a slide that lasts a few timer ticks.
   Usage: grab_frames PREFIX X Y WIDTH HEIGHT COUNT INTERVAL_MS  (files PREFIX000.ppm, ...) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
  if (argc != 8) {
    fprintf(stderr, "usage: grab_frames PREFIX X Y WIDTH HEIGHT COUNT INTERVAL_MS\n");
    return 2;
  }
  int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
  int count = atoi(argv[6]), interval = atoi(argv[7]);
  if (w <= 0 || h <= 0 || count <= 0 || count > 1000) return 2;
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "grab_frames: no display\n");
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image) {
      fprintf(stderr, "grab_frames: no image\n");
      XCloseDisplay(display);
      return 1;
    }
    char name[4096];
    snprintf(name, sizeof name, "%s%03d.ppm", argv[1], i);
    FILE* out = fopen(name, "wb");
    if (!out) {
      perror(name);
      XDestroyImage(image);
      XCloseDisplay(display);
      return 1;
    }
    fprintf(out, "P6\n%d %d\n255\n", w, h);
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        unsigned long p = XGetPixel(image, col, row);
        fputc((int)((p >> 16) & 255), out);
        fputc((int)((p >> 8) & 255), out);
        fputc((int)(p & 255), out);
      }
    fclose(out);
    XDestroyImage(image);
    struct timespec pause = {interval / 1000, (long)(interval % 1000) * 1000000L};
    nanosleep(&pause, NULL);
  }
  XCloseDisplay(display);
  return 0;
}
