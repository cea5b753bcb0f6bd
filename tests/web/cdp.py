"""Headless Chromium driven through the DevTools protocol, and the static
server the page is served from. Run with Debian's /usr/bin/python3, which has
python3-websocket."""

import base64
import functools
import http.server
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import websocket

# Long enough for a slow, busy machine; every wait polls and ends as soon as
# its condition holds.
DEFAULT_TIMEOUT_S = 60.0
POLL_INTERVAL_S = 0.05
BROWSER_START_TIMEOUT_S = 60.0

CHROMIUM_FLAGS = [
    "--headless=new",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-default-apps",
    "--disable-extensions",
    "--mute-audio",
    "--remote-debugging-port=0",
]


class ProtocolError(RuntimeError):
    pass


class StaticServer:
    """The page's folder on 127.0.0.1 at a free port, WebAssembly with its
    own type, nothing cached by the browser."""

    def __init__(self, folder):
        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {
                **http.server.SimpleHTTPRequestHandler.extensions_map,
                ".wasm": "application/wasm",
                ".js": "text/javascript",
                ".webmanifest": "application/manifest+json",
            }

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                # A page closed or reloaded while loading drops its requests.
                if not isinstance(sys.exc_info()[1], ConnectionError):
                    super().handle_error(request, client_address)

        handler = functools.partial(Handler, directory=str(folder))
        self.httpd = Server(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path="index.html"):
        return f"http://127.0.0.1:{self.port}/{path}"

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


class Browser:
    """One Chromium process with a fresh profile, spoken to over its browser
    socket; each page is a target attached with a session of its own."""

    def __init__(self, profile=None):
        """A fresh profile of its own, removed at close, or the folder given,
        which is kept."""
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="skyjump-chromium-")
        self.proc = subprocess.Popen(
            ["chromium", *CHROMIUM_FLAGS, f"--user-data-dir={self.profile}", "about:blank"],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        self.ids = itertools.count(1)
        self.pending = {}  # session id -> events not yet taken
        self.ws = websocket.create_connection(self._socket_url(), timeout=DEFAULT_TIMEOUT_S)

    def _socket_url(self):
        active = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + BROWSER_START_TIMEOUT_S
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError(f"chromium ended at start with {self.proc.returncode}")
            try:
                with open(active) as f:
                    port, path = f.read().split()[:2]
                return f"ws://127.0.0.1:{port}{path}"
            except (OSError, ValueError):
                time.sleep(POLL_INTERVAL_S)
        raise RuntimeError("chromium did not open its DevTools port")

    def call(self, method, session=None, **params):
        message_id = next(self.ids)
        message = {"id": message_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("id") == message_id:
                if "error" in reply:
                    raise ProtocolError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            if "method" in reply:
                self.pending.setdefault(reply.get("sessionId"), []).append(reply)

    def new_context(self):
        """A context of its own: its storage starts empty and is shared only
        by the pages opened in it."""
        return self.call("Target.createBrowserContext")["browserContextId"]

    def new_page(self, context, width, height, dpr=1.0, touch=False):
        """A page in the context, or in the browser's own when context is None."""
        where = {"browserContextId": context} if context else {}
        target = self.call("Target.createTarget", url="about:blank", **where)["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        page = Page(self, target, session)
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.set_size(width, height, dpr)
        if touch:
            page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        return page

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.ws.close()
        except Exception:
            pass
        try:
            self.proc.wait(15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        self.log = []  # the page's console and uncaught exceptions

    def call(self, method, **params):
        result = self.browser.call(method, session=self.session, **params)
        self._take_events()
        return result

    def _take_events(self):
        for event in self.browser.pending.pop(self.session, []):
            method, params = event["method"], event["params"]
            if method == "Runtime.consoleAPICalled":
                words = [str(a.get("value", a.get("description", ""))) for a in params["args"]]
                self.log.append(f"console.{params['type']}: {' '.join(words)}")
            elif method == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                self.log.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))

    def set_size(self, width, height, dpr=1.0):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=dpr, mobile=False)

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise ProtocolError(details.get("exception", {}).get("description", details.get("text")))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=DEFAULT_TIMEOUT_S, what=None):
        """Polls a JavaScript expression until it is truthy; its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.eval(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"waited {timeout:.0f} s for {what or expression}")
            time.sleep(POLL_INTERVAL_S)

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def reload(self):
        self.call("Page.reload", ignoreCache=False)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def mouse(self, x, y, button="left"):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, clickCount=1)

    def touch_press(self, x, y, hold_s):
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        time.sleep(hold_s)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code, key_code):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=key_code)

    def compose(self, text):
        """Types text as an input method does: each syllable composed, then
        the whole committed."""
        for i in range(1, len(text) + 1):
            self.call("Input.imeSetComposition", text=text[:i], selectionStart=i, selectionEnd=i)
        self.call("Input.insertText", text=text)

    def close(self):
        try:
            self.browser.call("Target.closeTarget", targetId=self.target)
        except Exception:
            pass
