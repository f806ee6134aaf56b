"""Runs a command under a window manager that never answers, on the current X
display: it takes the screen's substructure redirect as a window manager does,
then either never maps a window (--never-map) or maps each window asked for
but ignores every request to move or resize one (--never-configure), or
answers such requests late (--held-configure FILE): at once until FILE is
first made, none while it exists, and once it is gone one every two seconds,
in the order they came. The command's status is the script's.

    unanswering_window_manager.py --never-map -- PROGRAM ARGS..."""
import ctypes
import os
import subprocess
import sys
import threading
import time

SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
MAP_REQUEST = 20
CONFIGURE_REQUEST = 23
# The position and size of a window (CWX | CWY | CWWidth | CWHeight).
GEOMETRY_MASK = 0xF


class ConfigureRequest(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('parent', ctypes.c_ulong), ('window', ctypes.c_ulong),
                ('x', ctypes.c_int), ('y', ctypes.c_int), ('width', ctypes.c_int), ('height', ctypes.c_int),
                ('border_width', ctypes.c_int), ('above', ctypes.c_ulong), ('detail', ctypes.c_int),
                ('value_mask', ctypes.c_ulong)]


class WindowChanges(ctypes.Structure):
    _fields_ = [('x', ctypes.c_int), ('y', ctypes.c_int), ('width', ctypes.c_int), ('height', ctypes.c_int),
                ('border_width', ctypes.c_int), ('sibling', ctypes.c_ulong), ('stack_mode', ctypes.c_int)]


def main():
    mode, command = sys.argv[1], sys.argv[sys.argv.index('--') + 1:]
    hold = sys.argv[2] if mode == '--held-configure' else None
    if mode not in ('--never-map', '--never-configure', '--held-configure'):
        sys.exit('unanswering_window_manager: unknown mode ' + mode)
    x = ctypes.CDLL('libX11.so.6')
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.POINTER(WindowChanges)]
    taken = []
    # An X error here means another client manages the screen.
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    on_error = handler_type(lambda display, error: taken.append(True) or 0)
    x.XSetErrorHandler(on_error)
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit('unanswering_window_manager: no display')
    x.XSelectInput(display, x.XDefaultRootWindow(display), SUBSTRUCTURE_REDIRECT_MASK)
    x.XSync(display, 0)
    if taken:
        sys.exit('unanswering_window_manager: another window manager runs')

    def serve():
        # XEvent is a union of 24 longs; a MapRequest's window follows its
        # type, serial, send_event, display and parent.
        event = (ctypes.c_long * 24)()
        waiting = []
        held_once = False
        due = 0.0
        while True:
            if hold is None:
                x.XNextEvent(display, event)
            else:
                while not x.XPending(display):
                    held_once = held_once or os.path.exists(hold)
                    if waiting and not os.path.exists(hold) and time.monotonic() >= due:
                        request = waiting.pop(0)
                        changes = WindowChanges(request.x, request.y, request.width, request.height)
                        x.XConfigureWindow(display, request.window, request.value_mask & GEOMETRY_MASK,
                                           ctypes.byref(changes))
                        x.XFlush(display)
                        if held_once:
                            due = time.monotonic() + 2
                    time.sleep(0.02)
                x.XNextEvent(display, event)
            if event[0] == MAP_REQUEST and mode != '--never-map':
                x.XMapWindow(display, ctypes.c_ulong(event[5]))
                x.XFlush(display)
            elif event[0] == CONFIGURE_REQUEST and hold is not None:
                waiting.append(ConfigureRequest.from_buffer_copy(event))

    threading.Thread(target=serve, daemon=True).start()
    sys.exit(subprocess.run(command).returncode)


if __name__ == '__main__':
    main()
