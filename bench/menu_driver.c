/* menu_driver FRAME TRIES: drives the window FRAME (an X window id) from one
 * long-lived X client and prints how fast it answers, one "name ms" line per
 * try (menu_answer.py makes the medians). Inputs are synthetic (XTEST); what
 * answers is watched through events on the root window: the top-level
 * windows mapped and unmapped (SubstructureNotify) and every drawing on the
 * screen (DAMAGE on the root, raw rectangles). Times run from the press that
 * the program reacts to:
 *   file_menu_open        click on the menu bar's first title -> the first
 *                         drawing inside the menu window once it is mapped;
 *   file_menu_open_mapped the same click -> the menu window mapped;
 *   file_menu_close       Escape -> the menu window unmapped;
 *   open_dialog_*         the same for the open dialog of Ctrl+O;
 *   arrow_key_frame       Left, with the graph focused by a click -> the
 *                         first drawing inside the graph (its next frame
 *                         reaching the screen).
 * Exit status 2 when the display lacks XTEST or DAMAGE. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

enum { kTimeoutMs = 30000 };

static Display* dpy;
static Window root;
static int damageEvent;

typedef struct {
  int x, y, w, h;
} Rect;

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int Overlaps(Rect a, Rect b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

/* What a wait looks for; `found` names the window it saw. */
typedef enum { kMapped, kUnmapped, kDrawnIn } Goal;

/* Next event, or 0 when none came before the deadline. */
static int NextEvent(XEvent* event, double deadline) {
  while (!XPending(dpy)) {
    const double left = deadline - NowMs();
    if (left <= 0) return 0;
    struct pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, (int)left + 1);
  }
  XNextEvent(dpy, event);
  return 1;
}

/* Waits for the goal: a top-level window other than `except` mapped, the
 * window `target` unmapped, or drawing inside `area`. Milliseconds from
 * `start` to the event that meets it, or -1 on timeout. */
static double WaitFor(Goal goal, Window except, Window target, Rect area, double start, Window* found) {
  const double deadline = start + kTimeoutMs;
  XEvent event;
  while (NextEvent(&event, deadline)) {
    const double now = NowMs();
    if (goal == kMapped && event.type == MapNotify && event.xmap.window != except) {
      if (found) *found = event.xmap.window;
      return now - start;
    }
    if (goal == kUnmapped && event.type == UnmapNotify && event.xunmap.window == target) return now - start;
    if (goal == kUnmapped && event.type == DestroyNotify && event.xdestroywindow.window == target) return now - start;
    if (goal == kDrawnIn && event.type == damageEvent + XDamageNotify) {
      const XDamageNotifyEvent* d = (const XDamageNotifyEvent*)&event;
      Rect r = {d->area.x, d->area.y, d->area.width, d->area.height};
      if (Overlaps(r, area)) return now - start;
    }
  }
  return -1.0;
}

/* Lets pending drawing end: returns once no event came for `quietMs`. */
static void Settle(int quietMs) {
  XSync(dpy, False);
  XEvent event;
  while (NextEvent(&event, NowMs() + quietMs)) {
  }
}

static Rect WindowRect(Window w) {
  XWindowAttributes a;
  Rect r = {0, 0, 0, 0};
  if (!XGetWindowAttributes(dpy, w, &a)) return r;
  Window child;
  XTranslateCoordinates(dpy, w, root, 0, 0, &r.x, &r.y, &child);
  r.w = a.width;
  r.h = a.height;
  return r;
}

/* The largest mapped window inside `w`: the graph's GL canvas. */
static Window LargestDescendant(Window w, long* bestArea, Window best) {
  Window rootReturn, parent, *children = NULL;
  unsigned int n = 0;
  if (!XQueryTree(dpy, w, &rootReturn, &parent, &children, &n)) return best;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable || a.class != InputOutput) continue;
    const long area = (long)a.width * a.height;
    if (area > *bestArea) {
      *bestArea = area;
      best = children[i];
    }
    best = LargestDescendant(children[i], bestArea, best);
  }
  if (children) XFree(children);
  return best;
}

static void Key(KeySym sym, Bool down) {
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down, CurrentTime);
}

static void Click(int x, int y, double* start) {
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  Settle(100);
  *start = NowMs();
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
}

static void Report(const char* name, double ms) { printf("%s %.3f\n", name, ms); }

/* Opens a window by `open`, times it to mapped and drawn, closes it by
 * Escape. */
static void OpenAndClose(const char* name, Window frame, int tries, void (*open)(Window, double*)) {
  char label[64];
  for (int t = 0; t < tries; ++t) {
    Settle(300);
    double start = 0;
    Window shown = None;
    open(frame, &start);
    const double mapped = WaitFor(kMapped, frame, None, (Rect){0, 0, 0, 0}, start, &shown);
    double drawn = -1.0;
    if (mapped >= 0) drawn = WaitFor(kDrawnIn, None, None, WindowRect(shown), start, NULL);
    snprintf(label, sizeof label, "%s_open", name);
    Report(label, drawn);
    snprintf(label, sizeof label, "%s_open_mapped", name);
    Report(label, mapped);
    if (mapped < 0) continue;
    Settle(300);
    start = NowMs();
    Key(XK_Escape, True);
    Key(XK_Escape, False);
    XFlush(dpy);
    snprintf(label, sizeof label, "%s_close", name);
    Report(label, WaitFor(kUnmapped, None, shown, (Rect){0, 0, 0, 0}, start, NULL));
    fflush(stdout);
  }
}

static void OpenFileMenu(Window frame, double* start) {
  const Rect f = WindowRect(frame);
  Click(f.x + 20, f.y + 12, start);  /* the menu bar's first title */
}

static void OpenDialog(Window frame, double* start) {
  XSetInputFocus(dpy, frame, RevertToParent, CurrentTime);
  Key(XK_Control_L, True);
  Settle(100);
  *start = NowMs();
  Key(XK_o, True);
  Key(XK_o, False);
  Key(XK_Control_L, False);
  XFlush(dpy);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: menu_driver FRAME_WINDOW_ID TRIES\n", stderr);
    return 1;
  }
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fputs("menu_driver: no display\n", stderr);
    return 1;
  }
  int major, minor, base, error;
  if (!XTestQueryExtension(dpy, &base, &error, &major, &minor) || !XDamageQueryExtension(dpy, &damageEvent, &error)) {
    fputs("menu_driver: the display has no XTEST or DAMAGE\n", stderr);
    return 2;
  }
  root = DefaultRootWindow(dpy);
  const Window frame = (Window)strtoul(argv[1], NULL, 0);
  const int tries = atoi(argv[2]);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XDamageCreate(dpy, root, XDamageReportRawRectangles);
  Settle(200);

  OpenAndClose("file_menu", frame, tries, OpenFileMenu);
  OpenAndClose("open_dialog", frame, tries, OpenDialog);

  long area = 0;
  const Window canvas = LargestDescendant(frame, &area, None);
  if (canvas != None) {
    const Rect c = WindowRect(canvas);
    double start = 0;
    /* The click gives the graph the keyboard; its redraw ends first. */
    Click(c.x + c.w / 2, c.y + c.h / 2, &start);
    Settle(1500);
    for (int t = 0; t < tries; ++t) {
      Settle(1000);
      start = NowMs();
      Key(XK_Left, True);
      Key(XK_Left, False);
      XFlush(dpy);
      Report("arrow_key_frame", WaitFor(kDrawnIn, None, None, c, start, NULL));
      fflush(stdout);
    }
  }
  XCloseDisplay(dpy);
  return 0;
}
