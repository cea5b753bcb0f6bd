"""A private desktop for the real program: its own Xvfb, its own PulseAudio server
with a null sink, a copy of the application folder, and helpers to look at the
screen, the sound server and the program's windows.

Nothing here touches the user's session: every child gets an environment built
from scratch, and every child is told to die with this process.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # A test runner that kills us outright must not leave servers behind.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def tool(*names):
    """The first of the named programs found on PATH; raises if none is."""
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError(f"missing program: {' or '.join(names)} (install its Debian package)")


def require_desktop_tools(*extra):
    """Fails early, naming the package to install, when a program the tests drive a
    desktop with is missing: the X server, sound, input, screenshots, and extra."""
    for name in ("Xvfb", "pulseaudio", "pactl", "xdotool", "iconv") + extra:
        tool(name)
    tool("convert-im6.q16", "convert")
    tool("import-im6.q16", "import")


def read_bytes(path):
    """A file's bytes, or None when it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def describe_bytes(data):
    return "no file" if data is None else f"{len(data)} bytes"


def _imagemagick(name):
    # The versioned name is always ImageMagick itself, whatever else sits on PATH.
    return tool(f"{name}-im6.q16", f"{name}-im6", name)


# ---------------------------------------------------------------- pictures


class Image:
    """Packed 8-bit RGB pixels."""

    def __init__(self, width, height, rgb):
        if len(rgb) != width * height * 3:
            raise ValueError(f"{width}x{height} image needs {width * height * 3} bytes, got {len(rgb)}")
        self.width = width
        self.height = height
        self.rgb = rgb

    @staticmethod
    def from_ppm(data):
        # P6 header: magic, width, height, maxval, each followed by whitespace.
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError(f"not an 8-bit P6 picture: {fields}")
        width, height = int(fields[1]), int(fields[2])
        pos += 1
        return Image(width, height, bytes(data[pos:pos + width * height * 3]))

    def crop(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            start = (row * self.width + x) * 3
            rows.append(self.rgb[start:start + width * 3])
        return Image(width, height, b"".join(rows))

    def row(self, y):
        return self.rgb[y * self.width * 3:(y + 1) * self.width * 3]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def save_png(self, path):
        header = f"P6\n{self.width} {self.height}\n255\n".encode()
        subprocess.run([_imagemagick("convert"), "ppm:-", path], input=header + self.rgb,
                       check=True, stdout=subprocess.DEVNULL)


def load_picture(path):
    """A picture file decoded by ImageMagick."""
    out = subprocess.run([_imagemagick("convert"), path, "-depth", "8", "ppm:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    return Image.from_ppm(out)


def mean_difference(a, b, step=2):
    """Mean absolute difference per channel (0..255) of two equal-size pictures,
    over every step-th pixel of every step-th row."""
    if (a.width, a.height) != (b.width, b.height):
        raise ValueError(f"sizes differ: {a.width}x{a.height} and {b.width}x{b.height}")
    total = 0
    count = 0
    for y in range(0, a.height, step):
        ra, rb = a.row(y), b.row(y)
        for i in range(0, len(ra), 3 * step):
            total += abs(ra[i] - rb[i]) + abs(ra[i + 1] - rb[i + 1]) + abs(ra[i + 2] - rb[i + 2])
            count += 3
    return total / count


def count_near(image, colour, tolerance):
    """How many pixels lie within tolerance of colour in every channel."""
    r0, g0, b0 = colour
    n = 0
    data = image.rgb
    for i in range(0, len(data), 3):
        if abs(data[i] - r0) <= tolerance and abs(data[i + 1] - g0) <= tolerance \
                and abs(data[i + 2] - b0) <= tolerance:
            n += 1
    return n


def differing_pixels(a, b, threshold=40):
    """Per row, how many pixels differ by more than threshold in some channel."""
    counts = []
    for y in range(a.height):
        ra, rb = a.row(y), b.row(y)
        if ra == rb:
            counts.append(0)
            continue
        n = 0
        for i in range(0, len(ra), 3):
            if abs(ra[i] - rb[i]) > threshold or abs(ra[i + 1] - rb[i + 1]) > threshold \
                    or abs(ra[i + 2] - rb[i + 2]) > threshold:
                n += 1
        counts.append(n)
    return counts


def wait_for(condition, timeout, step=0.1):
    """Polls condition until it gives a true value or timeout seconds pass; its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


# ---------------------------------------------------------------- servers


class Desktop:
    """Xvfb and PulseAudio in a temporary folder; use as a context manager."""

    def __init__(self, screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.screen = screen
        self.root = tempfile.mkdtemp(prefix="skyjump-e2e-")
        self.runtime_dir = os.path.join(self.root, "run")
        self.pulse_dir = os.path.join(self.root, "pulse")
        self.home = os.path.join(self.root, "home")
        for d in (self.runtime_dir, self.pulse_dir, self.home):
            os.makedirs(d, mode=0o700)
        self.display = None
        self.pulse_server = None
        self._xvfb = None
        self._pulse = None

    def __enter__(self):
        try:
            self._start_xvfb()
            self._start_pulse()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def env(self, **extra):
        """An environment for a child: this desktop only, nothing of the caller's session."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "LANG": "C.UTF-8",
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "PULSE_RUNTIME_PATH": self.pulse_dir,
        }
        if self.display:
            env["DISPLAY"] = self.display
        if self.pulse_server:
            env["PULSE_SERVER"] = self.pulse_server
        env.update(extra)
        return env

    def _start_xvfb(self):
        # Xvfb picks a free display number itself and writes it to the pipe.
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            [tool("Xvfb"), "-displayfd", str(write_end), "-screen", "0",
             f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.root, "xvfb.log"), "wb"),
            env=self.env(), preexec_fn=_die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self._xvfb.poll() is not None:
                raise RuntimeError(f"Xvfb did not start; see {self.root}/xvfb.log")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError(f"Xvfb did not report its display; see {self.root}/xvfb.log")
            number += chunk
        os.close(read_end)
        self.display = f":{number.decode().strip()}"

    def _start_pulse(self):
        socket = os.path.join(self.pulse_dir, "native")
        self._pulse = subprocess.Popen(
            [tool("pulseaudio"), "-n", "--daemonize=no", "--exit-idle-time=-1",
             "--disallow-exit", "--use-pid-file=no",
             "--load=module-null-sink sink_name=test",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket}"],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.root, "pulse.log"), "wb"),
            env=self.env(), preexec_fn=_die_with_parent)
        self.pulse_server = f"unix:{socket}"
        deadline = time.monotonic() + 20
        while True:
            ok = subprocess.run([tool("pactl"), "info"], env=self.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode == 0
            if ok:
                return
            if self._pulse.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"PulseAudio did not start; see {self.root}/pulse.log")
            time.sleep(0.1)

    def stop(self):
        for proc in (self._pulse, self._xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self._pulse = self._xvfb = None
        shutil.rmtree(self.root, ignore_errors=True)

    # ------------------------------------------------------------ tools

    def xdotool(self, *args, check=True):
        result = subprocess.run([tool("xdotool"), *map(str, args)], env=self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.strip()}")
        return result.stdout

    def windows(self, *search):
        """Window ids that `xdotool search` finds (empty when none)."""
        out = self.xdotool("search", *search, check=False)
        return [int(w) for w in out.split()]

    def geometry(self, window):
        """(x, y, width, height) of a window; without a window manager its client area."""
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self):
        """The whole screen as ImageMagick's import sees it."""
        out = subprocess.run([_imagemagick("import"), "-window", "root", "-depth", "8", "ppm:-"],
                             env=self.env(), check=True, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL).stdout
        return Image.from_ppm(out)

    def sink_inputs(self):
        """Playback streams on the sound server, each a dict of its properties."""
        out = subprocess.run([tool("pactl"), "list", "sink-inputs"], env=self.env(), check=True,
                             stdout=subprocess.PIPE, text=True).stdout
        streams = []
        for line in out.splitlines():
            text = line.strip()
            if text.startswith("Sink Input #"):
                streams.append({"index": text.split("#", 1)[1]})
            elif streams and " = " in text:
                key, value = text.split(" = ", 1)
                streams[-1][key] = value.strip('"')
            elif streams and text.startswith("Corked:"):
                streams[-1]["corked"] = text.split(":", 1)[1].strip()
        return streams
