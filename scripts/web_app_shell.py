#!/usr/bin/python3
"""Makes the web build installable and offline, in the output folder.

  web_app_shell.py manifest TEMPLATE PICTURES OUT
      Writes OUT/manifest.webmanifest from TEMPLATE with the icons: the game's
      icon_<size>.png pictures from PICTURES, and the sizes browsers ask of an
      installable page (192, 512) drawn from the largest one with Pillow. Without
      Pillow only the pictures there are go in.
  web_app_shell.py worker TEMPLATE OUT
      Writes OUT/sw.js from TEMPLATE with the list of every file in OUT (but the
      worker itself and the download archive) and a version made from their
      names and contents. Run it last, once every other file is in OUT.
"""

import hashlib
import json
import os
import re
import shutil
import sys

ICON_FOLDER = "icons"
ICON_PATTERN = re.compile(r"^icon_(\d+)\.png$")
# The sizes Chromium wants before it offers to install a page.
INSTALL_ICON_SIZES = (192, 512)
PALETTE_COLOURS = 256
# Not kept by the worker: itself (the browser keeps it) and the download archive,
# which the page never loads.
NOT_KEPT = {"sw.js", "Skyjump-web.zip"}
BUILD_LINE = re.compile(r"^const BUILD = .*;$", re.MULTILINE)
VERSION_DIGITS = 16


def shipped_icons(pictures):
    """Size -> path of the game's square PNG icons."""
    icons = {}
    for name in os.listdir(pictures):
        match = ICON_PATTERN.match(name)
        if match:
            icons[int(match.group(1))] = os.path.join(pictures, name)
    return icons


def write_icons(pictures, out):
    """Copies the icons into OUT/icons and draws the missing install sizes; the sizes."""
    icons = shipped_icons(pictures)
    if not icons:
        raise SystemExit(f"no icon_<size>.png in {pictures}")
    folder = os.path.join(out, ICON_FOLDER)
    os.makedirs(folder, exist_ok=True)
    for size, path in icons.items():
        shutil.copyfile(path, os.path.join(folder, f"icon_{size}.png"))
    sizes = set(icons)
    try:
        from PIL import Image
    except ImportError:
        sys.stderr.write("Pillow not found (python3-pil): only the shipped icon sizes\n")
        return sorted(sizes)
    with Image.open(icons[max(icons)]) as largest:
        source = largest.convert("RGBA")
    for size in INSTALL_ICON_SIZES:
        if size in sizes:
            continue
        drawn = source.resize((size, size), Image.LANCZOS)
        # A palette of 256 colours holds the flat drawing: a fifth of the bytes.
        drawn = drawn.quantize(PALETTE_COLOURS, method=Image.Quantize.FASTOCTREE)
        drawn.save(os.path.join(folder, f"icon_{size}.png"), optimize=True)
        sizes.add(size)
    return sorted(sizes)


def write_manifest(template, pictures, out):
    with open(template, encoding="utf-8") as f:
        manifest = json.load(f)
    manifest["icons"] = [{"src": f"{ICON_FOLDER}/icon_{size}.png", "sizes": f"{size}x{size}",
                          "type": "image/png", "purpose": "any"}
                         for size in write_icons(pictures, out)]
    with open(os.path.join(out, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=2)
        f.write("\n")


def page_files(out):
    """Every file of OUT the page may load, as paths relative to it with "/"."""
    files = []
    for folder, dirs, names in os.walk(out):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), out).replace(os.sep, "/")
            if name.startswith(".") or path in NOT_KEPT:
                continue
            files.append(path)
    return sorted(files)


def version_of(out, files):
    digest = hashlib.sha256()
    for path in files:
        digest.update(path.encode("utf-8") + b"\0")
        with open(os.path.join(out, path), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    return digest.hexdigest()[:VERSION_DIGITS]


def write_worker(template, out):
    with open(template, encoding="utf-8") as f:
        text = f.read()
    if len(BUILD_LINE.findall(text)) != 1:
        raise SystemExit(f"{template}: no single 'const BUILD = ...;' line to fill in")
    files = page_files(out)
    build = json.dumps({"version": version_of(out, files), "files": files}, ensure_ascii=False)
    text = BUILD_LINE.sub(lambda _: f"const BUILD = {build};", text)
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) == 4 and argv[0] == "manifest":
        write_manifest(*argv[1:])
    elif len(argv) == 3 and argv[0] == "worker":
        write_worker(*argv[1:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
