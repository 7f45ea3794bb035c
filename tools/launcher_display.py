"""The display a program runs on: one of the launcher's own (Xvfb), the one
DISPLAY names, and the window manager on it.

Rules:
- A display of the launcher's own is on a number whose lock (/tmp/.X<n>-lock,
  as X servers take it) the launcher took first and then names the server in
  (`Xvfb -displayfd` takes none for itself, so another server could take its
  number). It is used only once the server reported that number, the lock
  names it, a client was let in there and the server still runs; else
  another number is tried, a bounded number of times, each failure saying
  which check failed.
- Its server runs in a session of its own (Ctrl+C at the terminal does not
  end it under the program). Held (wine-run), it ends at its first reset,
  when its last client leaves, and a holder (launcher_display_holder.py, a
  program of its own) stays its client while the launcher lives: once the
  launcher is gone, even killed, the display ends with the run's last client.
  Not held (tools/xvfb-display), it never resets: a reset drops the clients
  that connect meanwhile.
- A display DISPLAY names is used only once a client was let in there: one
  that lets none in ends the run with DISPLAY_REFUSED, saying so.
- Every process here is started, waited for and ended by the supervisor.
"""
import contextlib
import os
import random
import shutil
import subprocess
import tempfile
import time

from launcher_processes import Failed, Interrupted, Step, pause
from launcher_words import said, words

HERE = os.path.dirname(os.path.abspath(__file__))
# The display numbers the launcher takes, from a place in this range chosen at
# random: away from the low numbers `Xvfb -displayfd` takes for itself.
DISPLAY_NUMBERS = range(100, 900)
# A run whose display let no client in ends with this status.
DISPLAY_REFUSED = 3
# A wait only a hang outlasts (seconds).
HANG_BOUND = 120
# How long a server may take to report its number, or a client to be let in (seconds).
STARTED_WITHIN = 20


def display_lock(number):
    return f"/tmp/.X{number}-lock"


def lock_owner(number):
    """The process named by the display number's lock (X servers' form: its
    pid), 0 when there is none."""
    try:
        with open(display_lock(number), "rb") as lock:
            return int(lock.read(64).strip() or b"0")
    except (OSError, ValueError):
        return 0


def name_in_lock(number, pid, new=False):
    """Makes the number's lock name pid, as an X server writes it. new: only
    when there is none (os.link: taken whole or not at all); returns whether
    it names pid now."""
    path = display_lock(number)
    part = f"/tmp/.qv-X{number}-lock.{os.getpid()}"
    try:
        with open(part, "w") as out:
            out.write(f"{pid:10d}\n")
        os.chmod(part, 0o444)
        if new:
            os.link(part, path)
        else:
            os.replace(part, path)
            part = None
        return True
    except OSError:
        return False
    finally:
        if part is not None:
            with contextlib.suppress(OSError):
                os.remove(part)


def take_display_number(start):
    """Takes the lock of a display number no server has (no lock naming a
    process that lives, no socket), from start on in DISPLAY_NUMBERS, as an X
    server takes its number's (a lock whose process has gone is stale);
    returns the number, naming the launcher, or None."""
    numbers = DISPLAY_NUMBERS
    for step in range(len(numbers)):
        number = numbers[(start - numbers.start + step) % len(numbers)]
        if os.path.lexists(f"/tmp/.X11-unix/X{number}"):
            continue
        owner = lock_owner(number)
        if owner and os.path.exists(f"/proc/{owner}"):
            continue
        if owner:
            with contextlib.suppress(OSError):
                os.remove(display_lock(number))
        if name_in_lock(number, os.getpid(), new=True):
            return number
    return None


def release_display_number(number, pid):
    """Removes the number's lock while it names pid (the launcher or its
    server, gone)."""
    if lock_owner(number) == pid:
        with contextlib.suppress(OSError):
            os.remove(display_lock(number))


def start_holder(supervisor, number):
    """Starts the display's holder; returns it once it is connected, or None."""
    reader, writer = os.pipe()
    try:
        holder = supervisor.start(["/usr/bin/python3", "-I", "-S", os.path.join(HERE, "launcher_display_holder.py"),
                                   str(number), str(os.getpid()), str(writer)], pass_fds=[writer],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        os.close(writer)
    try:
        answer = b""
        end = time.monotonic() + STARTED_WITHIN
        while not answer and time.monotonic() < end:
            if pause([reader], timeout=max(0.0, end - time.monotonic())):
                answer = os.read(reader, 1) or b"0"
    except Interrupted:
        supervisor.cut(holder.pid)
        raise
    finally:
        os.close(reader)
    if answer == b"1":
        return holder
    supervisor.end_session(holder.pid)
    supervisor.status(holder)
    return None


def start_display(supervisor, held=False):
    """Starts an Xvfb display of its own (the module's rules); returns (number,
    its server, its holder: None unless held), or says why not and fails."""
    attempts = int(os.environ.get("QV_XVFB_ATTEMPTS", "5"))
    for tool in ("Xvfb", "xdpyinfo"):
        if not shutil.which(tool):
            words.say(f"wine-run: no {'DISPLAY and no ' if tool == 'Xvfb' else ''}{tool} (run tools/setup)")
            raise Failed(2)
    start = random.choice(DISPLAY_NUMBERS)
    for attempt in range(1, attempts + 1):
        wanted = take_display_number(start)
        if wanted is None:
            words.say(f"wine-run: every display number from {DISPLAY_NUMBERS.start} to {DISPLAY_NUMBERS.stop - 1} "
                      "is taken (/tmp/.X<n>-lock, /tmp/.X11-unix/X<n>)")
            raise Failed(1)
        start = wanted + 1
        reader, writer = os.pipe()
        said_by = tempfile.TemporaryFile()
        try:
            # (Held: its first reset, once the holder has gone, ends it.)
            xvfb = supervisor.start(["Xvfb", "-displayfd", str(writer), f":{wanted}", "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp", "-terminate" if held else "-noreset"],
                                    pass_fds=[writer], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=said_by)
        except OSError:
            release_display_number(wanted, os.getpid())
            raise
        finally:
            os.close(writer)
        # (From here the lock names the server: its lock once the launcher is gone.)
        name_in_lock(wanted, xvfb.pid)
        number = b""
        holder = None
        failed = None
        try:
            # Ends at the number, or at once when the server ends without one.
            end = time.monotonic() + STARTED_WITHIN
            while not number.endswith(b"\n") and time.monotonic() < end:
                if pause([reader], timeout=max(0.0, end - time.monotonic())):
                    data = os.read(reader, 64)
                    if not data:
                        break
                    number += data
            number = number.decode(errors="replace").strip()
            if not number:
                status = xvfb.poll()
                failed = (f"Xvfb ended without serving :{wanted} (status {status})" if status is not None
                          else f"Xvfb did not report :{wanted} within {STARTED_WITHIN} s")
            elif number != str(wanted):
                failed = f"Xvfb reported display :{number}, not :{wanted}"
            elif lock_owner(wanted) != xvfb.pid:
                failed = f"the lock {display_lock(wanted)} does not name the server (it names {lock_owner(wanted)})"
            elif xvfb.poll() is not None:
                failed = f"Xvfb reported display :{wanted} and ended"
            else:
                holder = start_holder(supervisor, wanted) if held else None
                if held and holder is None:
                    failed = f"the display :{wanted} let in no client (the launcher's)"
                elif not display_is_ours(supervisor, xvfb, wanted):
                    failed = f"the display :{wanted} did not answer xdpyinfo while its server ran"
                else:
                    said_by.close()
                    return wanted, xvfb, holder
        except Interrupted:
            supervisor.cut(xvfb.pid)
            if holder is not None:
                supervisor.cut(holder.pid)
            raise
        finally:
            os.close(reader)
        if holder is not None:
            supervisor.end_session(holder.pid)
            supervisor.status(holder)
        supervisor.end_session(xvfb.pid)
        supervisor.status(xvfb)
        release_display_number(wanted, xvfb.pid)
        said_by.seek(0)
        lines = [line.strip() for line in said_by.read().decode(errors="replace").splitlines()
                 if line.strip() and line.strip() != "(EE)"]
        said_by.close()
        told = f"; it said: {lines[-1]}" if lines and "ended without" in failed else ""
        words.say(f"wine-run: {failed}{told} (attempt {attempt})")
    words.say("wine-run: Xvfb did not start")
    raise Failed(1)


def display_is_ours(supervisor, xvfb, number):
    """Whether the display answers a client while the server still runs."""
    if xvfb.poll() is not None:
        return False
    status = Step(supervisor, "xdpyinfo", ["timeout", str(STARTED_WITHIN), "xdpyinfo", "-display", f":{number}"],
                  output="quiet").run()
    return status == 0 and xvfb.poll() is None


def check_display(supervisor, environment):
    """The display DISPLAY names lets a client in, or the run ends with
    DISPLAY_REFUSED, saying so, instead of a program that waits for ever or
    ends without a window (no server there, an authority it does not
    accept)."""
    display = environment["DISPLAY"]
    if not shutil.which("xdpyinfo"):
        words.say("wine-run: no xdpyinfo (run tools/setup)")
        raise Failed(2)
    with said(f"wine-run: checking that the display {display} lets the program in; wait, or press Ctrl+C to stop"):
        step = Step(supervisor, "display check", ["timeout", str(HANG_BOUND), "xdpyinfo", "-display", display],
                    env=environment, output="errors")
        status = step.run()
    if status:
        lines = [line.strip() for line in step.captured.decode(errors="replace").splitlines() if line.strip()]
        told = f" (xdpyinfo said: {'; '.join(lines[-2:])})" if lines else ""
        hung = f" within {HANG_BOUND} s" if status == 124 else ""
        words.say(f"wine-run: the display {display} (DISPLAY) did not let a client in{hung}{told}; the program was "
                  "not started. Name a display that runs and lets you in (xauth, XAUTHORITY), or unset DISPLAY for "
                  "a hidden one")
        raise Failed(DISPLAY_REFUSED)


def has_window_manager(supervisor, environment):
    """Whether a window manager manages the display: the window the root names
    in _NET_SUPPORTING_WM_CHECK names itself there too (a manager that has
    ended leaves the root's property behind, naming a window that is gone)."""
    if not shutil.which("xprop"):
        words.say("wine-run: no xprop (run tools/setup)")
        raise Failed(2)

    def checked(*where):
        step = Step(supervisor, "xprop", ["xprop", *where, "_NET_SUPPORTING_WM_CHECK"], env=environment,
                    output="capture")
        status = step.run()
        found = step.captured.decode(errors="replace").rsplit("window id # ", 1)
        return found[1].split()[0] if status == 0 and len(found) == 2 and found[1].split() else None

    window = checked("-root")
    return window is not None and checked("-id", window) == window


class WindowManager:
    """A window manager of the run's own display, in a session of its own,
    ended as a whole with the display; what it says is kept for a failure's
    word. It keeps its settings and caches in a folder of its own, made
    afresh for it and removed once it has ended: it starts from its defaults
    whatever the user set up, and writes nothing in the user's home."""

    def __init__(self, supervisor, name, environment):
        self.supervisor = supervisor
        self.name = name
        self.environment = environment
        self.process = None
        self._log = None
        self._home = None

    def start(self):
        """Its start may take long on a busy machine: the wait ends when it
        manages the display or has ended, within a generous bound; a failure
        says why, with what the window manager said."""
        within = 120
        if not shutil.which(self.name):
            words.say(f"wine-run: no {self.name} (run tools/setup)")
            raise Failed(2)
        command = ["openbox", "--sm-disable"]
        if self.name == "xfwm4":
            if not shutil.which("dbus-run-session"):
                words.say("wine-run: no dbus-run-session (run tools/setup)")
                raise Failed(2)
            command = ["dbus-run-session", "--", "xfwm4"]
        self._log = tempfile.TemporaryFile()
        self._home = tempfile.mkdtemp(prefix="qv-window-manager-")
        environment = dict(self.environment, **{name: os.path.join(self._home, name.lower()) for name in
                                                ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME")})
        # (openbox says why it ends on standard output.)
        self.process = self.supervisor.start(command, stdin=subprocess.DEVNULL, stdout=self._log,
                                             stderr=subprocess.STDOUT, env=environment)
        display = self.environment["DISPLAY"]
        end = time.monotonic() + within
        with said(f"wine-run: waiting for the window manager ({self.name}) to manage the display {display}; "
                  "wait, or press Ctrl+C to stop"):
            while not has_window_manager(self.supervisor, self.environment):
                if self.process.poll() is not None:
                    words.say(f"wine-run: {self.name} ended with status {self.process.returncode} before it "
                              f"managed the display {display}; it said: {self.said()}")
                    self.supervisor.status(self.process)
                    self.process = None
                    raise Failed(2)
                if time.monotonic() >= end:
                    words.say(f"wine-run: {self.name} did not manage the display {display} within {within} s; "
                              f"it said: {self.said()}")
                    raise Failed(2)
                pause(timeout=0.1)

    def remove_home(self):
        """Once it has ended."""
        if self._home is not None:
            shutil.rmtree(self._home, ignore_errors=True)
            self._home = None

    def said(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace").strip()

    def ended(self):
        """Says so when it ended while the program ran."""
        if self.process is not None and self.process.poll() is not None:
            words.say(f"wine-run: {self.name} ended with status {self.process.returncode} while the program ran; it "
                      f"said: {self.said()}")
            self.supervisor.status(self.process)
            self.process = None
