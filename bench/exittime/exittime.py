#!/usr/bin/env python3
"""How long the program takes to end after File > Exit.

Runs the built program on a virtual X display (Xvfb, no window manager) on a data folder of its
own with one simulated modem (testing/modemsim), waits until its main window is on screen and has
settled, then chooses File > Exit as a user does (a click on "File", then "x" for "E&xit") through
the X test extension. It times from the moment the main window leaves the screen (unmapped) to the
moment the process has ended, and repeats that for a number of runs.

    bench/exittime/exittime.py [--build build] [--runs 5] [--settle 5] [--imsi DIGITS] [--maker TEXT]
                               [--first-start] [--strace PREFIX] [--beside COMMAND]...

A session bus or a tray host is given by starting the script under them, e.g.
`dbus-run-session -- bench/exittime/exittime.py`.

Needs Xvfb (xvfb) and the X libraries libX11 and libXtst (libx11-6, libxtst6).
"""
import argparse
import ctypes
import ctypes.util
import os
import statistics
import subprocess
import sys
import tempfile
import time


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2


class X:
    """The few Xlib and XTest calls the measurement needs."""

    def __init__(self, display):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                         ctypes.POINTER(ctypes.c_uint)]
        self.xlib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_char_p)]
        self.xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                   ctypes.POINTER(XWindowAttributes)]
        self.xlib.XFree.argtypes = [ctypes.c_void_p]
        self.xlib.XTranslateCoordinates.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.xlib.XStringToKeysym.restype = ctypes.c_ulong
        self.xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        # Windows come and go while they are listed: an error about a window gone is no error.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore_errors = handler_type(lambda display, event: 0)
        self.xlib.XSetErrorHandler.argtypes = [handler_type]
        self.xlib.XSetErrorHandler(self.ignore_errors)
        self.display = self.xlib.XOpenDisplay(display.encode())
        if not self.display:
            sys.exit(f"cannot open the display {display}")
        self.root = self.xlib.XDefaultRootWindow(self.display)

    def windows(self, under=None, depth=0):
        """The windows under the root, down to a window manager's frames' clients:
        (window, name, attributes), the attributes' x and y on the screen."""
        under = under or self.root
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.xlib.XQueryTree(self.display, under, ctypes.byref(root),
                                    ctypes.byref(parent), ctypes.byref(children),
                                    ctypes.byref(count)):
            return []
        found = []
        for i in range(count.value):
            window = children[i]
            name = ctypes.c_char_p()
            title = ""
            if self.xlib.XFetchName(self.display, window, ctypes.byref(name)) and name.value:
                title = name.value.decode("latin-1")
                self.xlib.XFree(name)
            attributes = XWindowAttributes()
            if self.xlib.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
                x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
                self.xlib.XTranslateCoordinates(self.display, window, self.root, 0, 0,
                                                ctypes.byref(x), ctypes.byref(y),
                                                ctypes.byref(child))
                attributes.x, attributes.y = x.value, y.value
                found.append((window, title, attributes))
                if depth < 2 and not title:
                    found.extend(self.windows(window, depth + 1))
        if count.value:
            self.xlib.XFree(children)
        return found

    def viewable(self, title):
        """A window of that title on screen: (window, attributes), else None."""
        for window, name, attributes in self.windows():
            if name == title and attributes.map_state == IS_VIEWABLE:
                return window, attributes
        return None

    def main_window(self):
        """The program's main window while it is on screen, else None."""
        for window, title, attributes in self.windows():
            if title.startswith("Vexa") and attributes.map_state == IS_VIEWABLE \
                    and attributes.width > 600:
                return window, attributes
        return None

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.xlib.XSync(self.display, 0)

    def key(self, name):
        code = self.xlib.XKeysymToKeycode(self.display, self.xlib.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.xlib.XSync(self.display, 0)


def start_display():
    """Xvfb on a free display number; returns (process, ":N")."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as number:
        return xvfb, ":" + number.readline().strip()


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return None


def one_run(args, x, display, run):
    program = os.path.join(args.build, "src/app/vexa")
    simulator = os.path.join(args.build, "testing/modemsim/vexa-modemsim")
    with tempfile.TemporaryDirectory() as data:
        sim = None
        if not args.make_run:
            sim = subprocess.Popen([simulator] + (["--imsi", args.imsi] if args.imsi else [])
                                   + (["--maker", args.maker] if args.maker else []),
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            device = sim.stdout.readline().strip()
            with open(os.path.join(data, "EIM.ini"), "w") as eim:
                eim.write("[General]\nSupportPDU=1\n[ExtInterface]\nNumOfEI=1\n[EINames]\n"
                          f"EI1=GSMTerminalManager\n[SerialPorts]\nCOM1={device}\n")
        if not args.first_start:
            with open(os.path.join(data, "General.ini"), "w") as general:
                general.write("[General]\nStartMode=0\n")
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        tracer = ["strace", "-f", "-tt", "-o", f"{args.strace}.{run}"] if args.strace else []
        if args.make_run:
            # As `make run` starts it: the script runs the simulator and stops it at the end.
            os.makedirs(os.path.join(data, "no-ttys"))
            env.update(VEXA_TRY_DATA=data, VEXA_TTY_CLASS=os.path.join(data, "no-ttys"))
            script = os.path.join(os.path.dirname(__file__), "../../testing/modemsim/run-vexa.sh")
            app = subprocess.Popen(["sh", script, args.build], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
        else:
            app = subprocess.Popen(tracer + [program, "--data", data], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            def started():
                # A SIM's country asks once on a new data folder: answered as a user does.
                box = x.viewable("Country code")
                if box:
                    _, at = box
                    x.xtst.XTestFakeMotionEvent(x.display, -1, at.x + at.width // 2,
                                                at.y + at.height // 2, 0)
                    x.key("Return")
                return x.main_window()

            shown = wait_until(started, 60)
            if not shown:
                sys.exit("the main window did not show: " + (app.poll() is not None
                                                               and app.stderr.read() or ""))
            time.sleep(args.settle)
            window, attributes = shown
            # "File" is the menu bar's first title, at its top left corner.
            x.click(attributes.x + 18, attributes.y + 10)
            time.sleep(0.5)  # the menu opens and takes the keyboard
            x.key("x")
            gone = None
            deadline = time.monotonic() + 60
            while app.poll() is None and time.monotonic() < deadline:
                if gone is None and not x.main_window():
                    gone = time.monotonic()
                time.sleep(0.001)
            ended = time.monotonic()
            if app.poll() is None:
                sys.exit("the program did not end within a minute of File > Exit")
            if gone is None:
                gone = ended
            return ended - gone, app.returncode
        finally:
            if app.poll() is None:
                app.kill()
            if sim:
                sim.stdin.write("quit\n")
                sim.stdin.flush()
                sim.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--settle", type=float, default=5)
    parser.add_argument("--imsi", help="the simulated SIM's IMSI (its country code first)")
    parser.add_argument("--maker", help="the simulated modem's maker, e.g. iWOW")
    parser.add_argument("--make-run", action="store_true",
                        help="start it as `make run` does, through testing/modemsim/run-vexa.sh")
    parser.add_argument("--first-start", action="store_true",
                        help="no General.ini: the program's first start on its data folder")
    parser.add_argument("--beside", action="append", default=[], metavar="COMMAND",
                        help="a program started on the display first (a tray, a window manager)")
    parser.add_argument("--strace", metavar="PREFIX",
                        help="trace the program with strace -f -tt into PREFIX.RUN")
    args = parser.parse_args()
    xvfb, display = start_display()
    helpers = [subprocess.Popen(command, shell=True, env=dict(os.environ, DISPLAY=display),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
               for command in args.beside]
    time.sleep(1 if helpers else 0)  # a tray takes its selection before the program looks
    try:
        x = X(display)
        times = []
        for run in range(args.runs):
            seconds, code = one_run(args, x, display, run)
            times.append(seconds)
            print(f"run {run + 1}: {seconds:.3f} s from the window going to the process ending"
                  f" (exit code {code})")
        print(f"median {statistics.median(times):.3f} s, longest {max(times):.3f} s "
              f"over {len(times)} runs")
    finally:
        for helper in helpers:
            helper.terminate()
            helper.wait(timeout=10)
        xvfb.terminate()
        xvfb.wait(timeout=10)


if __name__ == "__main__":
    main()
