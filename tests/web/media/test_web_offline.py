#!/usr/bin/python3
"""The page after one visit: it loads every file with the server stopped, a new
build replaces the kept files, and Chromium finds it installable.

Usage: test_web_offline.py --shell-script scripts/web_app_shell.py
           --worker toolkit/web/shell/sw.js --manifest toolkit/web/shell/manifest.webmanifest
           --pictures assets/pictures [--site build-web]
Without --site, a small stand-in page that registers the worker is used; with it,
a copy of the real build (its index.html registers the worker itself).
"""

import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import media_browser  # noqa: E402

ARGS = None

STAND_IN_PAGE = """<!doctype html>
<html lang="ko"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy"
      content="default-src 'self'; script-src 'self' 'wasm-unsafe-eval'">
<link rel="manifest" href="manifest.webmanifest">
<title>stand-in</title></head>
<body><script src="skyjump.js"></script></body></html>
"""
STAND_IN_SCRIPT = """navigator.serviceWorker.register('sw.js');
document.title = 'page ' + document.querySelector('script').src.length;
"""
# Files of other sizes and kinds, as a build has them.
STAND_IN_FILES = {"skyjump.wasm": bytes(range(256)) * 64, "skyjump.data": b"\x00\xff" * 5000,
                  "Skyjump-web.zip": b"PK not kept"}


def run_shell(*args):
    subprocess.run([sys.executable, ARGS.shell_script, *args], check=True)


def make_site(folder):
    if ARGS.site:
        shutil.copytree(ARGS.site, folder, dirs_exist_ok=True)
        return
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(STAND_IN_PAGE)
    with open(os.path.join(folder, "skyjump.js"), "w", encoding="utf-8") as f:
        f.write(STAND_IN_SCRIPT)
    for name, data in STAND_IN_FILES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    run_shell("manifest", ARGS.manifest, ARGS.pictures, folder)
    run_shell("worker", ARGS.worker, folder)


def worker_build(folder):
    with open(os.path.join(folder, "sw.js"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("const BUILD = "):
                return json.loads(line[len("const BUILD = "):].rstrip().rstrip(";"))
    raise AssertionError("sw.js holds no build list")


def digest(data):
    return hashlib.sha256(data).hexdigest()


# Fetches every listed file through the page (so through the worker) and gives
# each one's SHA-256, or the error.
FETCH_ALL = """(async (files) => {
  const out = {};
  for (const file of files) {
    try {
      const response = await fetch(file);
      const bytes = new Uint8Array(await response.arrayBuffer());
      const hash = await crypto.subtle.digest('SHA-256', bytes);
      out[file] = response.ok ? Array.from(new Uint8Array(hash),
          (b) => b.toString(16).padStart(2, '0')).join('') : 'status ' + response.status;
    } catch (e) {
      out[file] = String(e);
    }
  }
  return out;
})(%s)"""
# What the page shows once it has started: the game's main window, or the
# stand-in's title, set by its script.
MAIN_CAPTION = "새싹 점프"
STARTED_SITE = ("document.title === %s && Array.from(document.querySelectorAll('.sky-window'))"
                ".some((w) => !w.hidden && w.dataset.caption === %s)") % (json.dumps(MAIN_CAPTION),
                                                                          json.dumps(MAIN_CAPTION))
STARTED_STAND_IN = "document.title.startsWith('page ')"
WORKER_READY = "navigator.serviceWorker.ready.then((r) => r.active && r.active.state)"
CACHE_NAMES = "caches.keys()"


class OfflinePage(unittest.TestCase):
    def setUp(self):
        self.folder = self.enterContext(media_browser.scratch_folder())
        self.site = os.path.join(self.folder, "site")
        os.makedirs(self.site)
        make_site(self.site)
        self.build = worker_build(self.site)
        self.browser = media_browser.Browser(os.path.join(self.folder, "profile"))
        self.addCleanup(self.browser.close)
        self.server = media_browser.Server(self.site)
        self.port = self.server.port
        self.server_running = True
        self.addCleanup(self.stop_server)

    def stop_server(self):
        if self.server_running:
            self.server.stop()
            self.server_running = False

    def visit_until_kept(self):
        self.browser.open(self.server.url("index.html"))
        self.browser.wait_for(WORKER_READY + ".then((s) => s === 'activated')",
                              "the worker to hold every file")

    def expected_digests(self, files):
        result = {}
        for file in files:
            with open(os.path.join(self.site, file), "rb") as f:
                result[file] = digest(f.read())
        return result

    def test_lists_every_file_of_the_build_but_itself_and_the_archive(self):
        on_disk = set()
        for folder, _, names in os.walk(self.site):
            for name in names:
                on_disk.add(os.path.relpath(os.path.join(folder, name), self.site))
        self.assertEqual(set(self.build["files"]), on_disk - {"sw.js", "Skyjump-web.zip"})
        self.assertIn("index.html", self.build["files"])
        self.assertIn("manifest.webmanifest", self.build["files"])

    def test_after_one_visit_the_page_and_its_files_load_with_no_server(self):
        self.visit_until_kept()
        self.stop_server()
        # Both addresses of the page, with a lesson in the fragment as a shared link has.
        for path in ("index.html", "", "index.html?from=board#wpx=AAAA"):
            self.browser.open(f"http://127.0.0.1:{self.port}/{path}")
            # An error page has no worker, no controller and no script of the page.
            state = self.browser.eval(
                "[Boolean(navigator.serviceWorker && navigator.serviceWorker.controller), "
                "document.scripts.length > 0]")
            self.assertEqual(state, [True, True], f"the page at '{path}' from the kept files")
        files = self.build["files"]
        fetched = self.browser.eval(FETCH_ALL % json.dumps(files))
        self.assertEqual(fetched, self.expected_digests(files))

    def test_the_first_visit_is_kept_and_reloads_with_no_network(self):
        self.browser.open(self.server.url("index.html"))
        # Marks this document: a reload would lose it.
        self.browser.eval("window.firstDocument = true")
        self.browser.wait_for(
            "window.firstDocument === true && navigator.serviceWorker.controller !== null",
            "the worker to take the first visit's page without a reload")
        self.browser.call("Network.enable")
        self.browser.call("Network.emulateNetworkConditions", offline=True, latency=0,
                          downloadThroughput=-1, uploadThroughput=-1)
        self.browser.reload()
        self.browser.wait_for("navigator.serviceWorker.controller !== null && "
                              + (STARTED_SITE if ARGS.site else STARTED_STAND_IN),
                              "the page to start again from the kept files with no network")
        self.assertEqual(self.browser.exceptions(), [])

    def test_a_new_build_replaces_the_kept_files(self):
        self.visit_until_kept()
        old_caches = self.browser.eval(CACHE_NAMES)
        self.assertEqual(len(old_caches), 1)
        changed = "skyjump.js"
        with open(os.path.join(self.site, changed), "a", encoding="utf-8") as f:
            f.write("\n// the next build\n")
        run_shell("worker", ARGS.worker, self.site)
        new_build = worker_build(self.site)
        self.assertNotEqual(new_build["version"], self.build["version"])

        # The browser looks for a new worker at the next visit, installs it
        # beside the old one and then lets the old files go.
        self.browser.reload()
        self.browser.wait_for(
            "caches.keys().then((k) => k.length === 1 && k[0] !== %s)" % json.dumps(old_caches[0]),
            "the new build's files to replace the old")
        self.stop_server()
        self.browser.reload()
        fetched = self.browser.eval(FETCH_ALL % json.dumps([changed]))
        self.assertEqual(fetched, self.expected_digests([changed]))

    def test_chromium_finds_the_page_installable(self):
        self.visit_until_kept()
        self.browser.reload()  # controlled by the worker now
        manifest = self.browser.call("Page.getAppManifest")
        self.assertEqual(manifest.get("errors"), [])
        data = json.loads(manifest["data"])
        self.assertEqual(data["name"], "새싹 점프")
        self.assertEqual(data["display"], "standalone")
        sizes = {icon["sizes"] for icon in data["icons"]}
        self.assertTrue({"192x192", "512x512"} <= sizes, sizes)
        for icon in data["icons"]:
            side = int(icon["sizes"].split("x")[0])
            size = self.browser.eval(
                "new Promise((done) => { const i = new Image(); "
                "i.onload = () => done([i.naturalWidth, i.naturalHeight]); "
                "i.onerror = () => done(null); i.src = %s; })" % json.dumps(icon["src"]))
            self.assertEqual(size, [side, side], icon["src"])
        errors = self.browser.call("Page.getInstallabilityErrors")["installabilityErrors"]
        self.assertEqual(errors, [])
        self.assertEqual(self.browser.exceptions(), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--shell-script", required=True)
    parser.add_argument("--worker", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--site")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])
