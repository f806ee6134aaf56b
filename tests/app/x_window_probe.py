"""What the X server shows, asked from outside the program (the program's
GUI thread may be busy meanwhile), through libX11 and libXfixes by ctypes.

  cursor X Y        moves the pointer to X Y and prints a digest of the
                    cursor image shown there
  cover X Y W H     maps a window over that rectangle and takes it away
                    again, so that the windows below must repaint it
  close WINDOW      asks the top-level window to close, as a window
                    manager's close button does (WM_DELETE_WINDOW)
Uses $DISPLAY."""
import ctypes
import hashlib
import sys
import time

x11 = ctypes.CDLL('libX11.so.6')
xfixes = ctypes.CDLL('libXfixes.so.3')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + \
    [ctypes.c_ulong] * 2
x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]


class CursorImage(ctypes.Structure):
    _fields_ = [('x', ctypes.c_short), ('y', ctypes.c_short), ('width', ctypes.c_ushort),
                ('height', ctypes.c_ushort), ('xhot', ctypes.c_ushort), ('yhot', ctypes.c_ushort),
                ('cursor_serial', ctypes.c_ulong), ('pixels', ctypes.POINTER(ctypes.c_ulong)),
                ('atom', ctypes.c_ulong), ('name', ctypes.c_char_p)]


xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]


class SetAttributes(ctypes.Structure):
    # The head of XSetWindowAttributes up to override_redirect.
    _fields_ = [('background_pixmap', ctypes.c_ulong), ('background_pixel', ctypes.c_ulong),
                ('border_pixmap', ctypes.c_ulong), ('border_pixel', ctypes.c_ulong),
                ('bit_gravity', ctypes.c_int), ('win_gravity', ctypes.c_int), ('backing_store', ctypes.c_int),
                ('backing_planes', ctypes.c_ulong), ('backing_pixel', ctypes.c_ulong),
                ('save_under', ctypes.c_int), ('event_mask', ctypes.c_long),
                ('do_not_propagate_mask', ctypes.c_long), ('override_redirect', ctypes.c_int)]


class ClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5), ('pad', ctypes.c_long * 12)]  # XEvent's size


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit('no display')
    root = x11.XDefaultRootWindow(display)
    args = [int(a) for a in sys.argv[2:]]
    if sys.argv[1] == 'cursor':
        x11.XWarpPointer(display, 0, root, 0, 0, 0, 0, args[0], args[1])
        x11.XSync(display, 0)
        image = xfixes.XFixesGetCursorImage(display).contents
        count = image.width * image.height
        pixels = bytes(ctypes.string_at(image.pixels, count * ctypes.sizeof(ctypes.c_ulong)))
        print(hashlib.sha1(pixels).hexdigest(), image.width, image.height)
    elif sys.argv[1] == 'cover':
        window = x11.XCreateSimpleWindow(display, root, args[0], args[1], args[2], args[3], 0, 0, 0xffffff)
        attributes = SetAttributes(override_redirect=1)
        x11.XChangeWindowAttributes(display, window, 1 << 9, ctypes.byref(attributes))  # CWOverrideRedirect
        x11.XMapRaised(display, window)
        x11.XSync(display, 0)
        time.sleep(0.3)
        x11.XDestroyWindow(display, window)
        x11.XSync(display, 0)
    elif sys.argv[1] == 'close':
        message = ClientMessage(type=33, window=args[0], format=32,  # ClientMessage
                                message_type=x11.XInternAtom(display, b'WM_PROTOCOLS', 0))
        message.data[0] = x11.XInternAtom(display, b'WM_DELETE_WINDOW', 0)
        x11.XSendEvent(display, args[0], 0, 0, ctypes.byref(message))
        x11.XSync(display, 0)
    x11.XCloseDisplay(display)


if __name__ == '__main__':
    main()
