"""The launcher's words: everything it says, and its trace.

Rules:
- One writer: every word and every output relayed (a build's, when standard
  output is no terminal) is written by one thread of its own, so a reader
  that stops reading or went away (a closed pipe, a full disk) loses words,
  never the build or the program.
- One clock, kept here alone: a step's word (herald) is said once the user
  has been left SAY_AFTER seconds without one, counted from the last word or
  from what the user saw meanwhile (heard), the first from the command's
  start as the user counts it (the process's start), FIRST_WORD_MARGIN early.
- QV_LAUNCHER_TRACE names a file each step's beginning and end are appended
  to (tests time their signals by it); QV_LAUNCHER_STOP_AT names an event of
  it after which the launcher stops itself (SIGSTOP), for a test's cut.
"""
import contextlib
import os
import queue
import signal
import threading
import time

# A step left without a word this long says what it does.
SAY_AFTER = 2.0
# The first word comes this much before SAY_AFTER has passed since the command's start.
FIRST_WORD_MARGIN = 0.5


def command_started():
    """When the command started, on the monotonic clock: the start of this
    process (the shell's, which became the launcher, same process)."""
    now = time.monotonic()
    try:
        with open("/proc/self/stat", "rb") as stat_file:
            ticks = int(stat_file.read().rpartition(b")")[2].split()[19])
        age = time.clock_gettime(time.CLOCK_BOOTTIME) - ticks / os.sysconf("SC_CLK_TCK")
    except (OSError, ValueError, IndexError):
        return now
    return now - min(max(age, 0.0), SAY_AFTER)


class Words:
    """The launcher's one writer and its word clock."""

    def __init__(self):
        self._queue = queue.SimpleQueue()
        self._herald = None
        self._heard = False
        # On a terminal a word goes on a line of its own: it replaces a status
        # line a build left unfinished there.
        self._clear = "\r\x1b[K" if os.isatty(2) and os.environ.get("TERM", "dumb") != "dumb" else ""
        threading.Thread(target=self._write, daemon=True).start()
        self._trace = os.environ.get("QV_LAUNCHER_TRACE")
        self._stop_at = os.environ.get("QV_LAUNCHER_STOP_AT")
        # (Traced as the launcher's beginning: the moment its clock counts from.)
        self._said_at = command_started() - FIRST_WORD_MARGIN
        self.trace("begin", "launcher", time.time() - (time.monotonic() - self._said_at))

    def _write(self):
        broken = set()
        while True:
            fd, data = self._queue.get()
            if fd is None:
                data.set()
                continue
            if fd in broken:
                continue
            try:
                while data:
                    data = data[os.write(fd, data):]
            except OSError:
                broken.add(fd)

    def say(self, text, event="said"):
        """Says text now; it covers a step heralded and not yet said."""
        self._herald = None
        self._queue.put((2, (self._clear + text + "\n").encode(errors="replace")))
        # (Noted before the clock starts again: the trace never shows the next
        # word sooner than the clock lets it come.)
        self.trace(event, text)
        self._said_at = time.monotonic()

    def heard(self):
        """The user has seen something of the work until now (a step's long
        output, the program's window): the clock starts again."""
        self._said_at = time.monotonic()

    def relay(self, fd, data):
        self._queue.put((fd, data))

    def flush(self, bound=1.0):
        done = threading.Event()
        self._queue.put((None, done))
        done.wait(bound)

    def herald(self, text):
        """text is said once the user has had no word for SAY_AFTER seconds,
        unless enough() comes first."""
        self._herald = text
        self._heard = False

    def enough(self):
        """The step heralded has ended: a step that was said was heard of until now."""
        if self._herald is not None and self._heard:
            self._said_at = time.monotonic()
        self._herald = None

    def due(self):
        return None if self._herald is None or self._heard else self._said_at + SAY_AFTER

    def tick(self):
        due = self.due()
        if due is not None and time.monotonic() >= due:
            herald = self._herald
            self.say(herald, "heralded")
            self._herald = herald
            self._heard = True

    def trace(self, event, what, at=None):
        if self._trace:
            with contextlib.suppress(OSError), open(self._trace, "a") as out:
                out.write(f"{time.time() if at is None else at:.6f} {event} {what}\n")
        if self._stop_at == f"{event} {what}":
            # (A test's cut lands exactly here: it goes on with SIGCONT.)
            self._stop_at = None
            os.kill(os.getpid(), signal.SIGSTOP)

    @contextlib.contextmanager
    def said(self, text):
        """A step heralded by text."""
        self.herald(text)
        try:
            yield
        finally:
            self.enough()


words = Words()
said = words.said
