"""Wine on a private desktop: a prefix kept in the Windows build tree, one
persistent wineserver per locale, and Windows programs started on the desktop's
X server and sound server (session.Desktop). Used by the end-to-end test of the
Windows program and by the Windows timer benchmark.

Wine's server and its services are started with their standard streams
detached: they outlive the programs and would otherwise hold a caller's pipes.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session  # noqa: E402

# Debian puts no wine64 on the PATH, and its wineserver script would make the
# server exit at once: both binaries are called directly.
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
# The code page each locale gives Wine: C.UTF-8 is Wine's default, 1252.
LOCALES = {"default": ("C.UTF-8", 1252), "korean": ("ko_KR.UTF-8", 949)}
# Windows' 100 %: a screen of 96 dots per inch.
DEFAULT_DPI = 96


def windows_path(path):
    """A Linux path as Wine's Z: drive names it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineSession:
    """A Wine prefix with its server running in one locale; use as a context manager.

    prefix: the Wine prefix folder (made on first use, as scripts/test-windows.sh
    makes it). locales_dir: where the Korean locale is built (LOCPATH), as
    scripts/test-windows.sh builds it. dpi: the screen's scale as Windows'
    display settings give it (144 is 150 %), for the programs started here.
    """

    def __init__(self, desktop, prefix, locales_dir, locale="default", host_fonts=True,
                 dpi=DEFAULT_DPI):
        self.desktop = desktop
        self.dpi = dpi
        self.prefix = os.path.abspath(prefix)
        self.locales_dir = os.path.abspath(locales_dir)
        self.locale_name, self.code_page = LOCALES[locale]
        # Without the host's fonts, Wine has only its own and those a program
        # registers: what a Windows PC without Korean fonts would have. Wine
        # keeps the fonts it found in the prefix, so such a prefix is made
        # without them from the start and used only so.
        self.fonts_config = None if host_fonts else self.prefix + ".fonts.conf"

    def env(self, **extra):
        env = self.desktop.env(
            WINEPREFIX=self.prefix, WINEDEBUG="-all",
            # Without Mono and Gecko: nothing here needs them, and their installers would ask.
            WINEDLLOVERRIDES="mscoree,mshtml=",
            LC_ALL=self.locale_name, LOCPATH=self.locales_dir,
            # GStreamer's plugin list, kept beside the prefix: built afresh in
            # each private home, it would hold up the first MP3 for seconds.
            GST_REGISTRY_1_0=os.path.join(self.prefix, "..", "gstreamer-registry.bin"))
        env.pop("LANG", None)
        if self.fonts_config:
            env["FONTCONFIG_FILE"] = self.fonts_config
        env.update(extra)
        return env

    def _quiet(self, *args, check=False):
        return subprocess.run(list(args), env=self.env(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              check=check).returncode

    def _make_prefix(self):
        marker = os.path.join(self.prefix, ".skyjump-ready")
        if os.path.exists(marker):
            return
        subprocess.run(["rm", "-rf", self.prefix], check=True)
        self._quiet(WINE, "wineboot", "--init", check=True)
        # Without a window manager every process exit would stall 2 s on managed windows.
        self._quiet(WINE, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                    "/t", "REG_SZ", "/d", "N", "/f", check=True)
        self._quiet(WINESERVER, "-w")
        open(marker, "w").close()

    def _unlink_profile_folders(self):
        """Wine links the profile's Desktop, Documents and the like to the
        folders of the HOME the prefix was made under. Each desktop here has
        a HOME of its own that goes with it, and the shell (the file dialogs
        among it) cannot show a folder linked to nowhere: real folders
        inside the prefix instead, as a Windows profile has."""
        users = os.path.join(self.prefix, "drive_c", "users")
        for user in os.listdir(users) if os.path.isdir(users) else []:
            profile = os.path.join(users, user)
            for name in os.listdir(profile):
                path = os.path.join(profile, name)
                if os.path.islink(path):
                    os.remove(path)
                    os.makedirs(path)

    def _write_fonts_config(self):
        if not self.fonts_config:
            return
        os.makedirs(os.path.dirname(self.fonts_config), exist_ok=True)
        with open(self.fonts_config, "w") as f:
            # Not one font folder; the cache beside the prefix, not in a home.
            f.write('<?xml version="1.0"?>\n'
                    '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                    f"<fontconfig><cachedir>{self.prefix}.fonts-cache</cachedir></fontconfig>\n")

    def host_fonts_seen(self):
        """How many fonts fontconfig shows Wine."""
        out = subprocess.run([session.tool("fc-list")], env=self.env(), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout
        return len(out.splitlines())

    def _make_locale(self):
        target = os.path.join(self.locales_dir, self.locale_name)
        if self.locale_name.startswith("C.") or os.path.isdir(target):
            return
        os.makedirs(self.locales_dir, exist_ok=True)
        language = self.locale_name.split(".")[0]
        subprocess.run([session.tool("localedef"), "-i", language, "-f", "UTF-8", target],
                       check=True)

    def stop_server(self):
        self._quiet(WINESERVER, "-k")
        self._quiet(WINESERVER, "-w")

    def __enter__(self):
        # A server left from another locale would keep its code page.
        self.stop_server()
        self._make_locale()
        self._write_fonts_config()
        self._make_prefix()
        self._unlink_profile_folders()
        self._quiet(WINESERVER, "-p")
        # Written every time: prefixes are shared, and a session that ended
        # early must not leave its scale to the next one. Each process reads
        # it when it starts.
        self._quiet(WINE, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels",
                    "/t", "REG_DWORD", "/d", str(self.dpi), "/f", check=True)
        self._quiet(WINE, "wineboot")
        return self

    def __exit__(self, *exc):
        self.stop_server()

    def start(self, exe, args=(), cwd=None, log_path=None, **env):
        """Starts a Windows program; its Popen (the pid is the process's own)."""
        out = open(log_path, "wb") if log_path else subprocess.DEVNULL
        return subprocess.Popen([WINE, exe, *args], cwd=cwd or os.path.dirname(exe),
                                env=self.env(**env), stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, preexec_fn=session._die_with_parent)
