"""Runs a command under a window manager that never answers, on the current X
display: it takes the screen's substructure redirect as a window manager does,
then either never maps a window (--never-map) or maps each window asked for
but ignores every request to move or resize one (--never-configure). The
command's status is the script's.

    unanswering_window_manager.py --never-map -- PROGRAM ARGS..."""
import ctypes
import subprocess
import sys
import threading

SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
MAP_REQUEST = 20


def main():
    mode, command = sys.argv[1], sys.argv[sys.argv.index('--') + 1:]
    if mode not in ('--never-map', '--never-configure'):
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
        while True:
            x.XNextEvent(display, event)
            if event[0] == MAP_REQUEST and mode == '--never-configure':
                x.XMapWindow(display, ctypes.c_ulong(event[5]))
                x.XFlush(display)

    threading.Thread(target=serve, daemon=True).start()
    sys.exit(subprocess.run(command).returncode)


if __name__ == '__main__':
    main()
