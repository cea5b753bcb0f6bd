"""One headless Chromium showing one page, for the tests of the page's sound,
fonts and offline files: the browser and server of tests/web/cdp.py, with the
steps these tests take. Run with Debian's /usr/bin/python3 (python3-websocket)."""

import contextlib
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import cdp  # noqa: E402

Server = cdp.StaticServer

# The page's own viewport; nothing here depends on its size.
PAGE_WIDTH, PAGE_HEIGHT = 1280, 800


class Browser:
    """A Chromium keeping its profile in the folder given, with one page in
    its own context: Chromium judges installability only there."""

    def __init__(self, profile):
        self.browser = cdp.Browser(profile)
        try:
            self.page = self.browser.new_page(None, PAGE_WIDTH, PAGE_HEIGHT)
        except Exception:
            self.browser.close()
            raise

    def call(self, method, **params):
        return self.page.call(method, **params)

    def eval(self, expression):
        """The value of a JavaScript expression, a promise's awaited."""
        return self.page.eval(expression)

    def wait_for(self, expression, what, seconds=cdp.DEFAULT_TIMEOUT_S):
        """Waits until the expression is truthy, through page loads; its value."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                value = self.eval(expression)
            except cdp.ProtocolError:
                value = None  # the page was between documents
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(cdp.POLL_INTERVAL_S)

    def open(self, url):
        self.page.navigate(url)
        self.wait_for("document.readyState === 'complete'", f"{url} to load")

    def reload(self):
        self.page.reload()
        self.wait_for("document.readyState === 'complete'", "the reload")

    def tap(self, x=10, y=10):
        """A mouse press and release: the user's first gesture for the page."""
        self.page.mouse(x, y)

    def exceptions(self):
        """The page's uncaught exceptions so far."""
        self.call("Runtime.evaluate", expression="0")  # takes the events not yet seen
        return [line for line in self.page.log if line.startswith("exception: ")]

    def close(self):
        self.browser.close()


@contextlib.contextmanager
def scratch_folder():
    path = tempfile.mkdtemp(prefix="skyjump-web-")
    try:
        yield path
    finally:
        shutil.rmtree(path, ignore_errors=True)
