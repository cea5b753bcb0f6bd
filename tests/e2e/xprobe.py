"""A small window onto the X server through libX11 (ctypes, standard library only).

Used where a child process is too slow: grabbing a region of the screen in a few
milliseconds while the runner is in the air, and watching windows being mapped
and repainted (MapNotify and DAMAGE events) to time the program from outside.
And where no tool does it: dragging files onto a window as a file manager does.
"""

import ctypes
import ctypes.util
import os
import select
import time

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

_Window = ctypes.c_ulong
_AllPlanes = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)
_ZPixmap = 2

# Event types and masks of the core protocol.
CREATE_NOTIFY = 16
DESTROY_NOTIFY = 17
UNMAP_NOTIFY = 18
MAP_NOTIFY = 19
_SubstructureNotifyMask = 1 << 19


class _XImage(ctypes.Structure):
    pass


_DestroyFunc = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))
_XImage._fields_ = [
    ("width", ctypes.c_int),
    ("height", ctypes.c_int),
    ("xoffset", ctypes.c_int),
    ("format", ctypes.c_int),
    ("data", ctypes.POINTER(ctypes.c_char)),
    ("byte_order", ctypes.c_int),
    ("bitmap_unit", ctypes.c_int),
    ("bitmap_bit_order", ctypes.c_int),
    ("bitmap_pad", ctypes.c_int),
    ("depth", ctypes.c_int),
    ("bytes_per_line", ctypes.c_int),
    ("bits_per_pixel", ctypes.c_int),
    ("red_mask", ctypes.c_ulong),
    ("green_mask", ctypes.c_ulong),
    ("blue_mask", ctypes.c_ulong),
    ("obdata", ctypes.c_void_p),
]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int),
        ("y", ctypes.c_int),
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("border_width", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p),
        ("root", _Window),
        ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = _Window
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.POINTER(_XImage)
_x11.XGetImage.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, _Window, ctypes.c_long]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, _Window,
                                      ctypes.POINTER(_XWindowAttributes)]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, _Window, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XSetErrorHandler.restype = ctypes.c_void_p
_x11.XCreateSimpleWindow.restype = _Window
_x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, _Window] + [ctypes.c_int] * 4 + \
    [ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_x11.XSendEvent.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_long,
                            ctypes.c_void_p]
_x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, _Window, ctypes.c_ulong]
_x11.XChangeProperty.argtypes = [ctypes.c_void_p, _Window, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]

# A window may be gone between its event and a query about it: ignore X errors.
_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ErrorHandler(lambda display, event: 0)
_x11.XSetErrorHandler(_ignore_errors)


class Event:
    """One event as seen by the client: its kind, window and arrival time."""

    def __init__(self, kind, window, at, area=None, server_ms=None):
        self.kind = kind  # "create", "map", "unmap", "destroy", "damage"
        self.window = window
        self.at = at  # time.monotonic() on arrival
        self.area = area  # damaged rectangle (x, y, w, h), for "damage"
        self.server_ms = server_ms  # the X server's time stamp, for "damage"

    def __repr__(self):
        return f"Event({self.kind}, {self.window:#x}, {self.at:.4f})"


class Display:
    """One connection to an X display."""

    def __init__(self, name):
        self._dpy = _x11.XOpenDisplay(name.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open X display {name}")
        self.root = _x11.XDefaultRootWindow(self._dpy)
        self._damage_base = None
        self._xdamage = None

    def close(self):
        if self._dpy:
            _x11.XCloseDisplay(self._dpy)
            self._dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def grab_rgb(self, x, y, width, height):
        """The pixels of a screen rectangle as packed RGB bytes, row by row."""
        image = _x11.XGetImage(self._dpy, self.root, x, y, width, height, _AllPlanes, _ZPixmap)
        if not image:
            raise RuntimeError(f"XGetImage failed for {width}x{height}+{x}+{y}")
        try:
            img = image.contents
            if img.bits_per_pixel != 32 or img.byte_order != 0:
                raise RuntimeError(
                    f"unexpected screen format: {img.bits_per_pixel} bits, order {img.byte_order}")
            stride = img.bytes_per_line
            raw = ctypes.string_at(img.data, stride * height)
        finally:
            _x11.XDestroyImage(image)
        rgb = bytearray(width * height * 3)
        for row in range(height):
            line = raw[row * stride: row * stride + width * 4]  # B G R X per pixel
            out = row * width * 3
            rgb[out: out + width * 3: 3] = line[2::4]
            rgb[out + 1: out + width * 3: 3] = line[1::4]
            rgb[out + 2: out + width * 3: 3] = line[0::4]
        return bytes(rgb)

    def geometry(self, window):
        """(x, y, width, height, mapped) of a top-level window, or None if it is gone."""
        attrs = _XWindowAttributes()
        if not _x11.XGetWindowAttributes(self._dpy, window, ctypes.byref(attrs)):
            return None
        return attrs.x, attrs.y, attrs.width, attrs.height, attrs.map_state == 2

    def window_pid(self, window):
        """The _NET_WM_PID a client set on its window, or None."""
        atom = _x11.XInternAtom(self._dpy, b"_NET_WM_PID", 1)
        if not atom:
            return None
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = _x11.XGetWindowProperty(self._dpy, window, atom, 0, 1, 0, 0,
                                         ctypes.byref(actual_type), ctypes.byref(actual_format),
                                         ctypes.byref(count), ctypes.byref(after),
                                         ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if count.value < 1 or actual_format.value != 32:
                return None
            return ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        finally:
            _x11.XFree(data)

    def watch_top_levels(self):
        """Report creation, mapping and unmapping of top-level windows from now on."""
        _x11.XSelectInput(self._dpy, self.root, _SubstructureNotifyMask)
        _x11.XFlush(self._dpy)

    def watch_damage(self, window):
        """Report every repaint of the window's pixels from now on (DAMAGE extension)."""
        if self._xdamage is None:
            self._xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
            self._xdamage.XDamageQueryExtension.argtypes = [
                ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
            self._xdamage.XDamageCreate.restype = ctypes.c_ulong
            self._xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int]
            event_base = ctypes.c_int()
            error_base = ctypes.c_int()
            if not self._xdamage.XDamageQueryExtension(self._dpy, ctypes.byref(event_base),
                                                       ctypes.byref(error_base)):
                raise RuntimeError("the X server has no DAMAGE extension")
            self._damage_base = event_base.value
        raw_rectangles = 0
        self._xdamage.XDamageCreate(self._dpy, window, raw_rectangles)
        _x11.XSync(self._dpy, 0)

    def events(self, timeout):
        """Events that arrive within timeout seconds (returns early once none are queued
        and the time is up)."""
        out = []
        deadline = time.monotonic() + timeout
        buf = ctypes.create_string_buffer(192)  # sizeof(XEvent)
        fd = _x11.XConnectionNumber(self._dpy)
        while True:
            while _x11.XPending(self._dpy):
                _x11.XNextEvent(self._dpy, buf)
                at = time.monotonic()
                event = self._decode(buf, at)
                if event:
                    out.append(event)
            left = deadline - time.monotonic()
            if left <= 0:
                return out
            select.select([fd], [], [], left)

    def _decode(self, buf, at):
        kind = ctypes.c_int.from_buffer(buf, 0).value
        window = ctypes.c_ulong.from_buffer(buf, 40).value
        names = {CREATE_NOTIFY: "create", MAP_NOTIFY: "map", UNMAP_NOTIFY: "unmap",
                 DESTROY_NOTIFY: "destroy"}
        if kind in names:
            return Event(names[kind], window, at)
        if self._damage_base is not None and kind == self._damage_base:
            drawable = ctypes.c_ulong.from_buffer(buf, 32).value
            x, y = ctypes.c_short.from_buffer(buf, 64).value, ctypes.c_short.from_buffer(buf, 66).value
            w, h = ctypes.c_ushort.from_buffer(buf, 68).value, ctypes.c_ushort.from_buffer(buf, 70).value
            server_ms = ctypes.c_ulong.from_buffer(buf, 56).value
            return Event("damage", drawable, at, (x, y, w, h), server_ms)
        return None


# Event types and the protocol version of the drag-and-drop source; its
# fields lie at their offsets in a 64-bit XEvent.
_CLIENT_MESSAGE = 33
_SELECTION_REQUEST = 30
_SELECTION_NOTIFY = 31
_PROP_MODE_REPLACE = 0
_XDND_VERSION = 5


def _put_long(buf, offset, value):
    ctypes.c_ulong.from_buffer(buf, offset).value = value & 0xFFFFFFFFFFFFFFFF


def _get_long(buf, offset):
    return ctypes.c_ulong.from_buffer(buf, offset).value


class FileDrag:
    """A file manager's drag of files onto a window, by the XDND protocol:
    the source offers text/uri-list, moves over the target, drops, and
    answers the target's request for the list."""

    def __init__(self, display, files):
        self.x = display
        dpy = display._dpy
        self.source = _x11.XCreateSimpleWindow(dpy, display.root, 0, 0, 1, 1, 0, 0, 0)
        self.atoms = {name: _x11.XInternAtom(dpy, name.encode(), 0) for name in (
            "XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
            "XdndSelection", "XdndActionCopy", "text/uri-list")}
        self.uris = "".join("file://" + _uri_path(f) + "\r\n" for f in files).encode()

    def _send(self, target, name, *values):
        buf = ctypes.create_string_buffer(192)
        ctypes.c_int.from_buffer(buf, 0).value = _CLIENT_MESSAGE
        _put_long(buf, 32, target)
        _put_long(buf, 40, self.atoms[name])
        ctypes.c_int.from_buffer(buf, 48).value = 32
        for i, value in enumerate(values):
            _put_long(buf, 56 + 8 * i, value)
        _x11.XSendEvent(self.x._dpy, target, 0, 0, buf)
        _x11.XFlush(self.x._dpy)

    def _next_event(self, timeout):
        """The next event for this client, or None after timeout seconds."""
        buf = ctypes.create_string_buffer(192)
        fd = _x11.XConnectionNumber(self.x._dpy)
        deadline = time.monotonic() + timeout
        while not _x11.XPending(self.x._dpy):
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([fd], [], [], left)
        _x11.XNextEvent(self.x._dpy, buf)
        return buf

    def _answer(self, request):
        """Gives the list of files to a SelectionRequest."""
        requestor, selection = _get_long(request, 40), _get_long(request, 48)
        target, prop, stamp = _get_long(request, 56), _get_long(request, 64), \
            _get_long(request, 72)
        if target == self.atoms["text/uri-list"]:
            _x11.XChangeProperty(self.x._dpy, requestor, prop, target, 8, _PROP_MODE_REPLACE,
                                 self.uris, len(self.uris))
        else:
            prop = 0
        notify = ctypes.create_string_buffer(192)
        ctypes.c_int.from_buffer(notify, 0).value = _SELECTION_NOTIFY
        for offset, value in ((32, requestor), (40, selection), (48, target), (56, prop),
                              (64, stamp)):
            _put_long(notify, offset, value)
        _x11.XSendEvent(self.x._dpy, requestor, 0, 0, notify)
        _x11.XFlush(self.x._dpy)

    def drop(self, target, x, y, timeout=5.0):
        """Drags the files onto target at root point (x, y) and drops them.
        (accepted, finished): whether the target said it takes them, and
        whether it said it is done with the drop."""
        dpy = self.x._dpy
        _x11.XSetSelectionOwner(dpy, self.atoms["XdndSelection"], self.source, 0)
        self._send(target, "XdndEnter", self.source, _XDND_VERSION << 24,
                   self.atoms["text/uri-list"])
        self._send(target, "XdndPosition", self.source, 0, (x << 16) | y, 0,
                   self.atoms["XdndActionCopy"])
        accepted = finished = False
        dropped = False
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not finished:
            event = self._next_event(deadline - time.monotonic())
            if event is None:
                break
            kind = ctypes.c_int.from_buffer(event, 0).value
            if kind == _SELECTION_REQUEST:
                self._answer(event)
            elif kind == _CLIENT_MESSAGE:
                message = _get_long(event, 40)
                if message == self.atoms["XdndStatus"] and not dropped:
                    accepted = bool(_get_long(event, 64) & 1)
                    if not accepted:
                        break
                    self._send(target, "XdndDrop", self.source, 0, 0)
                    dropped = True
                elif message == self.atoms["XdndFinished"]:
                    finished = True
        return accepted, finished


def _uri_path(path):
    """A path as a file URI writes it: UTF-8, everything but the unreserved
    characters and "/" percent-encoded."""
    import urllib.parse  # only here: only the drag source needs it
    return urllib.parse.quote(os.path.abspath(path), safe="/")


def wait_for_display(name, timeout=10.0):
    """Opens the display once its server accepts connections."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return Display(name)
        except RuntimeError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


if __name__ == "__main__":
    with Display(os.environ["DISPLAY"]) as d:
        print(len(d.grab_rgb(0, 0, 16, 16)), "bytes")
