"""Files dropped onto a window as a file manager drops them: the source side of
the XDND protocol (freedesktop.org's drag-and-drop over X selections), through
libX11 with ctypes, standard library only.

The pointer is not moved: the drop is told to the window directly, at a point
on the screen, as a file manager tells it once the pointer is over the window.
"""

import ctypes
import select
import time
import urllib.parse

import xprobe

_x11 = xprobe._x11
_Window = ctypes.c_ulong
_Atom = ctypes.c_ulong

_CLIENT_MESSAGE = 33
_SELECTION_REQUEST = 30
_SELECTION_NOTIFY = 31
_PROP_MODE_REPLACE = 0
_CURRENT_TIME = 0
_XDND_VERSION = 5
_ACCEPTED = 1  # XdndStatus: the target would take the drop


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", _Window), ("message_type", _Atom),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", _Window), ("requestor", _Window),
                ("selection", _Atom), ("target", _Atom), ("property", _Atom),
                ("time", ctypes.c_ulong)]


class _SelectionNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", _Window), ("selection", _Atom),
                ("target", _Atom), ("property", _Atom), ("time", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage),
                ("request", _SelectionRequest), ("notify", _SelectionNotify),
                ("pad", ctypes.c_long * 24)]


_x11.XCreateSimpleWindow.restype = _Window
_x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                     ctypes.c_ulong]
_x11.XDestroyWindow.argtypes = [ctypes.c_void_p, _Window]
_x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, _Atom, _Window, ctypes.c_ulong]
_x11.XSendEvent.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(_Event)]
_x11.XChangeProperty.argtypes = [ctypes.c_void_p, _Window, _Atom, _Atom, ctypes.c_int,
                                 ctypes.c_int, ctypes.c_char_p, ctypes.c_int]


def uri_list(paths):
    """text/uri-list of local files: file URIs, CR LF after each."""
    return "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in paths).encode()


def drop_files(display_name, target, at, paths, timeout=5.0):
    """Drops the files onto the top-level window target at the screen point at.
    What happened: "finished" once the target has read the files and said so,
    "refused" when it would not take them, "no answer" otherwise."""
    with xprobe.Display(display_name) as display:
        dpy = display._dpy
        atom = {name: _x11.XInternAtom(dpy, name.encode(), 0) for name in (
            "XdndAware", "XdndSelection", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop",
            "XdndLeave", "XdndFinished", "XdndActionCopy", "text/uri-list")}
        source = _x11.XCreateSimpleWindow(dpy, display.root, 0, 0, 1, 1, 0, 0, 0)
        try:
            _x11.XSetSelectionOwner(dpy, atom["XdndSelection"], source, _CURRENT_TIME)

            def send(kind, *values):
                event = _Event()
                event.client.type = _CLIENT_MESSAGE
                event.client.window = target
                event.client.message_type = atom[kind]
                event.client.format = 32
                for i, value in enumerate((source,) + values):
                    event.client.l[i] = value
                _x11.XSendEvent(dpy, target, 0, 0, ctypes.byref(event))
                _x11.XFlush(dpy)

            def answer(request):
                # The target asks for the files: the list goes into its property.
                data = uri_list(paths)
                reply = _Event()
                reply.notify.type = _SELECTION_NOTIFY
                reply.notify.requestor = request.requestor
                reply.notify.selection = request.selection
                reply.notify.target = request.target
                reply.notify.time = request.time
                reply.notify.property = 0
                if request.target == atom["text/uri-list"]:
                    _x11.XChangeProperty(dpy, request.requestor, request.property,
                                         request.target, 8, _PROP_MODE_REPLACE, data, len(data))
                    reply.notify.property = request.property
                _x11.XSendEvent(dpy, request.requestor, 0, 0, ctypes.byref(reply))
                _x11.XFlush(dpy)

            def wait_for(kind):
                deadline = time.monotonic() + timeout
                event = _Event()
                fd = _x11.XConnectionNumber(dpy)
                while time.monotonic() < deadline:
                    while _x11.XPending(dpy):
                        _x11.XNextEvent(dpy, ctypes.byref(event))
                        if event.type == _SELECTION_REQUEST:
                            answer(event.request)
                        elif event.type == _CLIENT_MESSAGE and \
                                event.client.message_type == atom[kind]:
                            return event.client
                    select.select([fd], [], [], 0.05)
                return None

            send("XdndEnter", _XDND_VERSION << 24, atom["text/uri-list"], 0, 0)
            send("XdndPosition", 0, (at[0] << 16) | at[1], _CURRENT_TIME, atom["XdndActionCopy"])
            status = wait_for("XdndStatus")
            if status is None:
                return "no answer"
            if not status.l[1] & _ACCEPTED:
                send("XdndLeave", 0, 0, 0, 0)
                return "refused"
            send("XdndDrop", 0, _CURRENT_TIME, 0, 0)
            return "finished" if wait_for("XdndFinished") else "no answer"
        finally:
            _x11.XDestroyWindow(dpy, source)
            _x11.XFlush(dpy)
