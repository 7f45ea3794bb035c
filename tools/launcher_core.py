"""The launcher's work: what tools/run, tools/build and tools/wine-run do, in one program
(tools/launcher, which loads this module, is its start).

    launcher run [--port DEVICE]            (tools/run)
    launcher build [cmake --build args...]  (tools/build)
    launcher wine-run [options] program.exe [args...]   (tools/wine-run)
    launcher display                        (tools/xvfb-display: prints "NUMBER PID")
    launcher build-folder                   (tools/test: prints where the checkout builds)

Every step is a function that runs its commands as processes of a session of
their own (the check of the packages, which may ask for a password at the
terminal, in the launcher's own process group) and waits for them while it
watches for signals: Ctrl+C, SIGTERM and SIGHUP end the step under way with
every process of it (end_step), then what the run made before it, and the
launcher ends as interrupted. Everything the launcher says goes through one
writer thread (Words): a reader that went away loses words, never the build
or the program. QV_LAUNCHER_TRACE names a file the launcher appends its steps'
beginnings and ends to (tests time their signals by it); with
QV_LAUNCHER_STOP_AT naming one of its events (as "end managed"), the launcher
stops itself (SIGSTOP) right after it, for a test to cut it exactly there.
"""
import contextlib
import ctypes
import errno
import fcntl
import os
import queue
import select
import signal
import stat
import subprocess
import sys
import threading
import time

# (Modules only some steps need are imported where they are used: the
# launcher's start is every test entry's, and slow on a busy machine.)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A step left without a word this long says what it does.
SAY_AFTER = 2.0


class Interrupted(Exception):
    """A signal to obey: the run ends as interrupted by it."""


class Failed(Exception):
    """A step failed; the launcher ends with the status given, its words said."""

    def __init__(self, status):
        super().__init__(status)
        self.status = status


# Ctrl+C, SIGTERM and SIGHUP noted (the first), to be obeyed at the next
# check_signals; the wakeup pipe ends a wait (pause) when one comes.
_received = []
_wakeup_r, _wakeup_w = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)


def _note_signal(number, _frame):
    if not _received:
        _received.append(number)


def take_signals():
    """From here on a signal is noted and obeyed by ending what the launcher
    started. Before, with nothing started, it ends the launcher at once, at its
    default action (tools/launcher): this is done before anything is."""
    signal.set_wakeup_fd(_wakeup_w, warn_on_full_buffer=False)
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, _note_signal)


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
    """The launcher's one writer. What the launcher says and the output it relays
    (a build's, when standard output is no terminal) are written by a thread of
    their own: a reader that stops reading or went away (a closed pipe, a full
    disk) loses them, and the launcher goes on. A step's word is said once the
    user has been left SAY_AFTER seconds without one (herald); the clock starts
    at the launcher's start and again at each word."""

    def __init__(self):
        self._queue = queue.SimpleQueue()
        self.said_at = time.monotonic()
        self._herald = None
        self._heard = False
        # On a terminal a word goes on a line of its own: it replaces a status
        # line a build left unfinished there.
        self._clear = "\r\x1b[K" if os.isatty(2) and os.environ.get("TERM", "dumb") != "dumb" else ""
        threading.Thread(target=self._write, daemon=True).start()
        self._trace = os.environ.get("QV_LAUNCHER_TRACE")
        self._stop_at = os.environ.get("QV_LAUNCHER_STOP_AT")
        # The clock of the first word started with the command, as the user
        # counts: the process's start (the shell's, which became the launcher),
        # its checks and the interpreter's start included. The first word is due
        # FIRST_WORD_MARGIN before the two seconds, so that it reaches the
        # terminal in them on a busy machine too. (Traced as the launcher's
        # beginning: the moment its clock counts from.)
        self.said_at = command_started() - FIRST_WORD_MARGIN
        self.trace("begin", "launcher", time.time() - (time.monotonic() - self.said_at))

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
        self.said_at = time.monotonic()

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
            self.said_at = time.monotonic()
        self._herald = None

    def due(self):
        return None if self._herald is None or self._heard else self.said_at + SAY_AFTER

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


words = Words()


def check_signals():
    if _received:
        raise Interrupted(_received[0])


def readable(fds, timeout):
    """Which of fds are readable (or ended, for a pidfd) within timeout
    seconds (None: no bound). (poll: an end may hold a descriptor for each of
    thousands of processes, past what select takes.)"""
    watch = select.poll()
    for fd in fds:
        watch.register(fd, select.POLLIN)
    return [fd for fd, _ in watch.poll(None if timeout is None else max(0, int(timeout * 1000 + 0.999)))]


def pause(fds=(), timeout=None):
    """Waits until one of fds is readable, timeout seconds pass or a signal
    comes (raised as Interrupted), saying the herald's word when due. Returns
    the readable fds."""
    check_signals()
    due = words.due()
    now = time.monotonic()
    bound = timeout
    if due is not None:
        bound = max(0.0, due - now) if bound is None else min(bound, max(0.0, due - now))
    ready = readable([_wakeup_r, *fds], bound)
    if _wakeup_r in ready:
        with contextlib.suppress(OSError):
            os.read(_wakeup_r, 512)
    words.tick()
    check_signals()
    return [fd for fd in ready if fd != _wakeup_r]


def wait_until(condition, bound=None, every=0.05):
    """Polls condition until it holds (True) or bound seconds pass (False), obeying signals."""
    end = None if bound is None else time.monotonic() + bound
    while not condition():
        if end is not None and time.monotonic() >= end:
            return False
        pause(timeout=every)
    return True


# The processes of the machine, as /proc shows them.
# A process whose exit has begun (/proc's flags): it runs no code of its own any more.
PF_EXITING = 0x4


# The names of the processes the last look saw (process_name reads them there),
# their starts (a process is its id and its start), those that were stopped
# and, for one whose first thread has ended, the folder of a thread that runs.
_names = {}
_starts = {}
_stopped = set()
_folders = {}


def read_stat(folder):
    """The fields of a process's or thread's stat after its name, and its name.
    (os.read: the look is made again and again while the launcher ends what it
    ran, on a machine busy then.)"""
    try:
        handle = os.open(f"{folder}/stat", os.O_RDONLY)
    except OSError:
        return None, ""
    try:
        data = os.read(handle, 4096)
    except OSError:
        return None, ""
    finally:
        os.close(handle)
    # pid (name) state ppid pgrp session tty tpgid flags ...: the name may
    # hold blanks and ")".
    head, _, rest = data.rpartition(b")")
    return rest.split(), head.partition(b"(")[2].decode(errors="replace")


def runs(fields):
    return fields is not None and fields[0] not in (b"Z", b"X", b"x") and not int(fields[6]) & PF_EXITING


def running_thread(pid):
    """The folder and state of a thread of pid that runs, its first thread
    having ended (as Wine's processes leave a library's thread of their own
    behind), or None when every thread of it has ended."""
    try:
        threads = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return None
    for thread in threads:
        fields = read_stat(f"/proc/{pid}/task/{thread}")[0]
        if runs(fields):
            return f"/proc/{pid}/task/{thread}", fields[0].decode()
    return None


def folder(pid):
    """Where the last look reads pid: a thread that runs, when its first has ended."""
    return _folders.get(pid, f"/proc/{pid}")


def processes():
    """(pid, ppid, sid, state) of every live process: one whose every thread
    has ended, or is ending, runs no code any more and is left out; one whose
    first thread has ended while another runs is live."""
    result = []
    _names.clear()
    _starts.clear()
    _stopped.clear()
    _folders.clear()
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        fields, process = read_stat(f"/proc/{name}")
        if fields is None:
            continue
        state = fields[0].decode()
        if not runs(fields):
            thread = running_thread(name)
            if thread is None:
                continue
            _folders[int(name)], state = thread
        result.append((int(name), int(fields[1]), int(fields[3]), state))
        _names[int(name)] = process
        _starts[int(name)] = fields[19]
        if state in ("T", "t"):
            _stopped.add(int(name))
    return result


# Processes the launcher waits for itself: reap() leaves them to their waits.
_tracked = set()
# Whether the launcher has started any process (none: an end has nothing to look for).
_started = []


def track(pid):
    _tracked.add(pid)
    _started.append(pid)


def reap():
    """Reaps the launcher's children no step waits for (a step's orphans,
    which come to the launcher: it is their subreaper)."""
    while True:
        try:
            pid = os.waitid(os.P_ALL, 0, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        except ChildProcessError:
            return
        if pid is None or pid.si_pid in _tracked:
            # (A step's own end is its wait's to take.)
            return
        with contextlib.suppress(ChildProcessError):
            os.waitpid(pid.si_pid, os.WNOHANG)


# Processes sent a signal to end: pid -> [its descriptor (pidfd), when it is
# killed if it has not ended (None: killed already)]. The launcher's end waits
# for them to be gone.
_ending = {}
# A process asked to end (a Wine server, which saves its registry then) is
# killed when it has not ended within this.
ASKED_WITHIN = 1.0


def send_end(pid, asked=False):
    """Kills pid, or asks it to end (SIGTERM), killing it ASKED_WITHIN seconds
    later if it has not ended; its end is waited for with the others'."""
    try:
        pidfd = os.pidfd_open(pid)
    except OSError as error:
        if error.errno in (errno.EMFILE, errno.ENFILE):
            # (Out of descriptors: killed all the same; the next look finds it
            # if it is still there.)
            with contextlib.suppress(OSError):
                os.kill(pid, signal.SIGTERM if asked else signal.SIGKILL)
        return
    try:
        signal.pidfd_send_signal(pidfd, signal.SIGTERM if asked else signal.SIGKILL)
    except OSError:
        os.close(pidfd)
        return
    if pid in _ending:
        os.close(_ending[pid][0])
    _ending[pid] = [pidfd, time.monotonic() + ASKED_WITHIN if asked else None]


def wait_for_ended(bound=5.0):
    """Waits until every process sent an end is gone (the launcher's own
    children reaped), all of them together: their end (the kernel freeing
    their memory) is slow on a busy machine. One asked to end and still there
    after its moment is killed."""
    end = time.monotonic() + bound
    while _ending:
        now = time.monotonic()
        if now >= end:
            for pid in _ending:
                with contextlib.suppress(OSError), open(f"/proc/{pid}/stat") as stat_file:
                    words.trace("not ended", stat_file.read().strip())
            return False
        kill_at = min((at for _, at in _ending.values() if at is not None), default=end)
        by_fd = {pidfd: pid for pid, (pidfd, _) in _ending.items()}
        ready = readable(list(by_fd), max(0.0, min(kill_at, end) - now))
        for pidfd in ready:
            os.close(pidfd)
            pid = by_fd[pidfd]
            del _ending[pid]
            if pid not in _tracked:
                # (The launcher's own child is taken at once: none is left
                # when the launcher ends, for a parent that reaps none.)
                with contextlib.suppress(ChildProcessError):
                    os.waitpid(pid, os.WNOHANG)
        reap()
        now = time.monotonic()
        for pid, ending in _ending.items():
            if ending[1] is not None and now >= ending[1]:
                with contextlib.suppress(OSError):
                    signal.pidfd_send_signal(ending[0], signal.SIGKILL)
                ending[1] = None
                words.trace("killed", f"{pid} {process_name(pid)}, asked to end {ASKED_WITHIN} s before")
    return True


def end_processes(belongs, bound=10.0, asked=lambda pid: False, table=None):
    """Ends every live process for which belongs(pid, ppid, sid, parents)
    holds (parents maps a pid to its parent's), looking again until no other
    is there: a process forked before its parent was killed shows then, and
    one killed forks no more. Each is killed, or asked to end when asked(pid)
    holds (send_end): those last, once a look finds none left to kill, so that
    no process killed meets one asked gone (a display, a Wine server) and says
    so. Their ends are waited for together (wait_for_ended). table: the first
    look, when just taken."""
    sent = set()
    waiting = []
    end = time.monotonic() + bound
    while True:
        table = table or processes()
        parents = {pid: ppid for pid, ppid, _, _ in table}
        left = [pid for pid, ppid, sid, _ in table if pid not in sent and belongs(pid, ppid, sid, parents)]
        sent.update(left)
        killed = []
        for pid in left:
            (waiting if asked(pid) else killed).append(pid)
        for pid in killed:
            send_end(pid)
        out_of_time = time.monotonic() >= end
        if not killed or out_of_time:
            for pid in waiting:
                send_end(pid, asked=True)
            waiting = []
            if not left:
                return True
            if out_of_time:
                return False
        table = None
        reap()


def descends_from(pid, ancestor, parents):
    while pid > 1:
        if pid == ancestor:
            return True
        pid = parents.get(pid, 0)
    return False


# Prefixes under a first preparation: every Wine process of them is the
# preparation's, and ends with a step cut short (at once with it, as their end
# takes long on a busy machine).
_preparing = set()


def process_name(pid):
    if pid in _names:
        return _names[pid]
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


# The environments read, by process and start: looks again and again at many
# Wine processes read each once.
_environments = {}


def wine_process_of(pid, prefixes):
    """Whether pid is a Wine process (named wine* or *.exe) whose WINEPREFIX is one of prefixes."""
    if not prefixes:
        return False
    name = process_name(pid)
    if not (name.startswith("wine") or name.endswith(".exe")):
        return False
    key = (pid, _starts.get(pid))
    variables = _environments.get(key)
    if variables is None:
        try:
            with open(f"{folder(pid)}/environ", "rb") as environ:
                variables = environ.read().split(b"\0")
        except OSError:
            return False
        # (None read while the process starts or ends, nor of a process not looked at.)
        if key[1] is not None and variables != [b""]:
            _environments[key] = variables
    return any(b"WINEPREFIX=" + os.fsencode(prefix) in variables for prefix in prefixes)


def of_session(pid, sid, parents, session, own_session):
    """Whether a process is a step's: of its session, or, for a step in the
    launcher's session, a descendant of the launcher there."""
    me = os.getpid()
    return pid != me and sid == session and (own_session or descends_from(pid, me, parents))


def end_session(session, own_session):
    """Ends a step's processes (of_session)."""
    return end_processes(lambda pid, ppid, sid, parents: of_session(pid, sid, parents, session, own_session))


# The steps a signal cut short, (session, own_session): their processes end
# with everything else the launcher ends then, in the same looks (one look at
# the processes takes long on a busy machine).
_cut = []


def of_cut_step(pid, sid, parents):
    return any(of_session(pid, sid, parents, session, own) for session, own in _cut)


def end_launched():
    """Ends everything the launcher started and still runs: its descendants
    (it is the subreaper of their orphans)."""
    if not _started:
        return
    me = os.getpid()
    end_processes(lambda pid, ppid, sid, parents: pid != me and descends_from(pid, me, parents))


class Step:
    """A command the launcher waits for. It runs in a session of its own (with
    own_session) or in the launcher's; a signal meanwhile ends it with every
    process of it (end_session) and is raised as Interrupted. After a normal end
    what it left in its session ends too, but for Wine's commands (wine): the
    Wine processes they leave are the prefix's, ended by the prefix's rules."""

    def __init__(self, name, argv, own_session=True, wine=False, env=None, stdin=subprocess.DEVNULL,
                 output="relay", cwd=None, pass_fds=()):
        self.name = name
        self.argv = argv
        self.own_session = own_session
        self.wine = wine
        self.env = env
        self.stdin = stdin
        self.output = output  # "relay", "quiet", "capture", "errors" (the end of standard error kept) or "inherit"
        self.cwd = cwd
        self.pass_fds = pass_fds
        self.captured = b""

    def _streams(self):
        if self.output == "quiet":
            return subprocess.DEVNULL, subprocess.DEVNULL
        if self.output == "capture":
            return subprocess.PIPE, subprocess.DEVNULL
        if self.output == "errors":
            return subprocess.DEVNULL, subprocess.PIPE
        if self.output == "inherit":
            return None, None
        # Relayed through the writer unless it is a terminal, which keeps a
        # build's status line.
        return (None if os.isatty(1) else subprocess.PIPE), (None if os.isatty(2) else subprocess.PIPE)

    def run(self):
        """Runs the step to its end; returns its status (128 + N for a signal N)."""
        check_signals()
        stdout, stderr = self._streams()
        words.trace("begin", self.name)
        try:
            process = subprocess.Popen(self.argv, start_new_session=self.own_session, stdin=self.stdin,
                                       stdout=stdout, stderr=stderr, env=self.env, cwd=self.cwd,
                                       pass_fds=self.pass_fds)
        except OSError as error:
            words.trace("end", self.name)
            words.say(f"could not start {self.argv[0]}: {error.strerror}")
            raise Failed(127) from error
        track(process.pid)
        sid = process.pid if self.own_session else os.getsid(0)
        pidfd = os.pidfd_open(process.pid)
        streams = {}
        for stream, target in ((process.stdout, 1), (process.stderr, 2)):
            if stream is not None:
                streams[stream.fileno()] = (stream, target)
        try:
            while True:
                for fd in pause([pidfd, *streams]):
                    if fd in streams:
                        self._take(fd, streams)
                if os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT):
                    break
            # Its leader has ended (not yet reaped, so that no other process
            # takes its id meanwhile): what else of it lives ends too.
            if not self.wine:
                end_session(sid, self.own_session)
            # (The Wine processes a Wine step leaves hold its error stream long
            # after: what its leader said is there already, and taken at once.)
            end = time.monotonic() + (0 if self.output == "errors" else 5)
            while streams:
                ready = pause(list(streams), timeout=max(0.0, min(0.5, end - time.monotonic())))
                if not ready and time.monotonic() >= end:
                    break
                for fd in ready:
                    self._take(fd, streams)
        except Interrupted:
            # (Its processes end with what the run made: WineRun.end, end_launched.)
            words.trace("interrupted", self.name)
            _cut.append((sid, self.own_session))
            raise
        finally:
            os.close(pidfd)
            for stream, _ in streams.values():
                stream.close()
            # (A step cut short was killed: its end is not waited for.)
            status = process.poll() if _received else process.wait()
            _tracked.discard(process.pid)
            words.trace("end", self.name)
        return status if status >= 0 else 128 - status

    def _take(self, fd, streams):
        try:
            data = os.read(fd, 65536)
        except OSError:
            data = b""
        if not data:
            streams.pop(fd)[0].close()
            return
        if self.output == "capture":
            self.captured += data
        elif self.output == "errors":
            self.captured = (self.captured + data)[-4096:]
        else:
            words.relay(streams[fd][1], data)


def run_step(name, argv, **options):
    return Step(name, argv, **options).run()


def capture(name, argv, **options):
    """Runs a short check; returns (status, its standard output as text)."""
    step = Step(name, argv, output="capture", **options)
    status = step.run()
    return status, step.captured.decode(errors="replace")


@contextlib.contextmanager
def said(text):
    """A step heralded by text."""
    words.herald(text)
    try:
        yield
    finally:
        words.enough()


class FileLock:
    """A lock (flock) on a file, taken while obeying signals; the file's
    descriptor is inherited only by the processes it is passed to (a build's
    hold the build lock, so that it lives as long as any of them)."""

    def __init__(self, path):
        self.path = path
        self.fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_CLOEXEC, 0o644)

    def try_take(self, kind=fcntl.LOCK_EX):
        try:
            fcntl.flock(self.fd, kind | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False

    def take(self, word, kind=fcntl.LOCK_EX):
        """Takes it; a wait of more than SAY_AFTER seconds says word."""
        if self.try_take(kind):
            return
        words.trace("begin", f"lock {os.path.basename(self.path)}")
        with said(word):
            wait_until(lambda: self.try_take(kind))
        words.trace("end", f"lock {os.path.basename(self.path)}")

    def close(self):
        os.close(self.fd)


def become_subreaper():
    """Orphans of the launcher's steps come to it, so that none escapes their end."""
    with contextlib.suppress(OSError, AttributeError):
        ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER


def end_as_interrupted(number):
    """Ends the launcher as one interrupted by the signal number ends (130 for Ctrl+C)."""
    wait_for_ended()
    words.flush()
    signal.signal(number, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, [number])
    os.kill(os.getpid(), number)
    os._exit(128 + number)


def finish(status):
    wait_for_ended()
    words.flush()
    os._exit(status)


# ---------------------------------------------------------------- build

def check_packages(word=None):
    """tools/setup (installs what is missing, with sudo, which may ask at the
    terminal: in the launcher's process group), said as word (None: as the
    caller's step)."""
    with said(word) if word else contextlib.nullcontext():
        status = run_step("setup", [os.path.join(ROOT, "tools", "setup")], own_session=False, stdin=None)
    if status:
        words.say(f"tools/setup, which checks the packages and installs those missing, failed (status {status}); "
                  "what it said is above")
        raise Failed(status)


_build_folder = []


def build_folder():
    """Where the checkout builds: its build/, or, when this user cannot write
    the checkout (a read-only one), a folder of its own in the cache, named
    after the checkout's place (said once)."""
    if not _build_folder:
        own = os.path.join(ROOT, "build")
        if os.access(own if os.path.isdir(own) else ROOT, os.W_OK):
            _build_folder.append(own)
        else:
            import hashlib
            cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
            name = f"{os.path.basename(ROOT)}-{hashlib.sha256(os.fsencode(ROOT)).hexdigest()[:12]}"
            _build_folder.append(os.path.join(cache, "qv420", "checkouts", name))
            words.say(f"build: {own} cannot be written, so the checkout builds and runs in {_build_folder[0]}")
    return _build_folder[0]


def configured_elsewhere(folder):
    """The checkout (or build folder) a configuration whole in folder was made
    for, when that is not this one (the checkout was moved), else None."""
    if not os.path.isfile(os.path.join(folder, "build.ninja")):
        return None
    made_for = {}
    with contextlib.suppress(OSError), open(os.path.join(folder, "CMakeCache.txt"), errors="replace") as cache:
        for line in cache:
            name, _, value = line.rstrip("\n").partition(":INTERNAL=")
            if name in ("CMAKE_HOME_DIRECTORY", "CMAKE_CACHEFILE_DIR"):
                made_for[name] = value
    for name, here in (("CMAKE_HOME_DIRECTORY", ROOT), ("CMAKE_CACHEFILE_DIR", folder)):
        if name in made_for and os.path.realpath(made_for[name]) != os.path.realpath(here):
            return made_for[name] if name == "CMAKE_HOME_DIRECTORY" else os.path.dirname(made_for[name])
    return None


def build(arguments, who="build"):
    """Configures the build folder once and builds it, one build at a time; returns cmake's status."""
    import shutil
    check_packages(f"{who}: checking that the packages the build needs are installed (tools/setup)")
    folder = build_folder()
    os.makedirs(folder, exist_ok=True)
    lock = FileLock(os.path.join(folder, ".build.lock"))
    lock.take(f"build: waiting for another build in {folder} to finish (or what is left of one whose launcher was "
              "killed); press Ctrl+C to stop")
    # The lock is held by what builds too (the configuration's and the build's
    # processes inherit it), so that it lives while any of them does: the
    # launcher killed (kill -9, the out-of-memory killer), its build goes on,
    # and a next build waits for it.
    builders = (lock.fd,)
    try:
        with said(f"build: bringing {folder} up to date (a first build takes some minutes)"):
            # A configuration made for the checkout at another place (moved
            # since) is made again here; the rest of the folder (the prepared
            # prefixes, the compiled objects) stays.
            moved_from = configured_elsewhere(folder)
            if moved_from:
                words.say(f"build: {folder} was configured for the checkout at {moved_from}; configuring it again "
                          f"for {ROOT} (its Wine prefixes kept)")
                os.remove(os.path.join(folder, "build.ninja"))
            # The configuration is whole once build.ninja is there (CMake writes it
            # last); one cut short is made again from nothing.
            if not os.path.isfile(os.path.join(folder, "build.ninja")):
                with contextlib.suppress(FileNotFoundError):
                    os.remove(os.path.join(folder, "CMakeCache.txt"))
                shutil.rmtree(os.path.join(folder, "CMakeFiles"), ignore_errors=True)
                status = run_step("configure", ["cmake", "-S", ROOT, "-B", folder, "-G", "Ninja"], pass_fds=builders)
                if status:
                    words.say(f"build: configuring {folder} failed (cmake ended with status {status})")
                    return status
            status = run_step("build", ["cmake", "--build", folder, *arguments], pass_fds=builders)
            if status:
                words.say(f"build: the build in {folder} failed (cmake ended with status {status})")
            return status
    finally:
        lock.close()


# ---------------------------------------------------------------- Wine

def wine_binaries():
    import shutil
    # (QV_LAUNCHER_WINE: a folder holding stand-ins of Wine's loader and server, for tests.)
    stand_ins = os.environ.get("QV_LAUNCHER_WINE")
    if stand_ins:
        return os.path.join(stand_ins, "wine"), os.path.join(stand_ins, "wineserver")
    # Debian's 64-bit loader, called directly so that a missing 32-bit Wine is not reported.
    if os.access("/usr/lib/wine/wine64", os.X_OK):
        return "/usr/lib/wine/wine64", "/usr/lib/wine/wineserver"
    wine = shutil.which("wine64") or shutil.which("wine")
    if not wine:
        words.say("wine-run: wine is not installed (run tools/setup)")
        raise Failed(2)
    return wine, "wineserver"


def wine_environment():
    import locale
    environment = dict(os.environ)
    environment.setdefault("WINEDEBUG", "-all")
    environment.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    # Wine stores Windows file names in the Unix locale's character set; without
    # UTF-8 no file name outside ASCII can be created.
    try:
        locale.setlocale(locale.LC_CTYPE, "")
        charmap = locale.nl_langinfo(locale.CODESET)
    except locale.Error:
        charmap = ""
    if charmap != "UTF-8":
        environment["LC_ALL"] = "C.UTF-8"
    return environment


# The program's Wine says on standard error why it could not start: a module
# it did not find (module) and a display it could not open (winediag).
CAUSE_CHANNELS = "-all,err+module,err+winediag"
# A run whose display let no client in ends with this status.
DISPLAY_REFUSED = 3
# A wait only a hang outlasts (seconds).
HANG_BOUND = 120


def failure_cause(path, display):
    """The cause of a failed start Wine named in its standard error (the file
    path), as ": ..." for the launcher's word, else its last line, else ""."""
    import re
    try:
        with open(path, "rb") as errors:
            errors.seek(max(0, os.fstat(errors.fileno()).st_size - 65536))
            lines = [line.strip() for line in errors.read().decode(errors="replace").splitlines() if line.strip()]
    except OSError:
        return ""
    for line in lines:
        missing = re.search(r"err:module:import_dll Library (\S+) \(which is needed by L\"(.*?)\"\) not found", line)
        if missing:
            needed_by = missing.group(2).replace("\\\\", "\\")
            return f": Wine found no {missing.group(1)}, which {needed_by} needs"
    for line in lines:
        if "no driver could be loaded" in line or "Can't open display" in line:
            return f": Wine could not open the display {display or '(DISPLAY unset)'}"
    return f" (Wine said: {lines[-1]})" if lines else ""


def end_prefix_processes(prefix):
    """Kills every Wine process of prefix, looking again until none is left."""
    end_processes(lambda pid, ppid, sid, parents: wine_process_of(pid, [prefix]))


OWN_PROGRAMS = {"services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe", "rpcss.exe", "wineboot.exe",
                "winemenubuilder.exe"}


def prefix_programs(prefix, table=None):
    """The programs that run in prefix and are not this run's: its Wine
    processes (by their WINEPREFIX) but its server, Wine's own (the services
    and the desktop Wine starts beside a program, which end by themselves after
    the last program) and the launcher's descendants (every process a step
    started, which comes to the launcher when its parent ends: the launcher is
    its subreaper; one just forked, or killed and not yet ended, included).
    Whoever else started one counts. table: the look at the processes, when
    just taken."""
    try:
        where = os.stat(prefix)
    except OSError:
        return []
    system = "c:\\windows\\system32\\"
    found = []
    me = os.getpid()
    table = table or processes()
    parents = {pid: ppid for pid, ppid, _, _ in table}
    for pid, _, _, _ in table:
        if descends_from(pid, me, parents):
            continue
        try:
            exe = os.path.basename(os.readlink(f"{folder(pid)}/exe"))
            if not exe.startswith("wine") or exe.startswith("wineserver"):
                continue
            with open(f"{folder(pid)}/environ", "rb") as environ:
                variables = dict(item.split(b"=", 1) for item in environ.read().split(b"\0") if b"=" in item)
            with open(f"{folder(pid)}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace").lower().split()
            cwd = os.readlink(f"{folder(pid)}/cwd")
            named = variables.get(b"WINEPREFIX", b"").decode(errors="replace")
            if not named:
                named = os.path.join(variables.get(b"HOME", b"/").decode(errors="replace"), ".wine")
            other = os.stat(os.path.join(cwd, named))
        except (OSError, ValueError):
            continue
        if (other.st_dev, other.st_ino) != (where.st_dev, where.st_ino):
            continue
        image = command[0] if command else ""
        name = image[len(system):] if image.startswith(system) else ""
        if name in OWN_PROGRAMS or (name == "explorer.exe" and "/desktop" in command[1:]):
            continue
        found.append(pid)
    return found


def server_running(prefix):
    """Whether a Wine server serves prefix now: the server holds a write lock on
    the file "lock" of its folder, named after the prefix's device and inode, in
    a temporary folder the prefix's file "wineserver" names (or, for older Wine,
    /tmp/.wine-UID)."""
    try:
        where = os.stat(prefix)
    except OSError:
        return False
    name = f"server-{where.st_dev:x}-{where.st_ino:x}"
    roots = [f"/tmp/.wine-{os.getuid()}"]
    with contextlib.suppress(OSError), open(os.path.join(prefix, "wineserver")) as named:
        folder = named.read().strip()
        roots += [os.path.join(os.environ.get("TMPDIR", "/tmp"), folder), os.path.join("/tmp", folder)]
    try:
        with open("/proc/locks") as locks:
            held = {line.split()[5] for line in locks if len(line.split()) > 5 and line.split()[3] == "WRITE"}
    except OSError:
        return False
    for root in roots:
        try:
            lock = os.stat(os.path.join(root, name, "lock"))
        except OSError:
            continue
        if f"{os.major(lock.st_dev):02x}:{os.minor(lock.st_dev):02x}:{lock.st_ino}" in held:
            return True
    return False


# The fonts of every prefix, the program's (tools/run) and the tests' alike, so
# that a test draws what a user sees. This Wine finds none of its own fonts: the
# faces the program and the framework draw menus, titles and forms with (MS Sans
# Serif of the menu styler and the grid, MS Shell Dlg and Tahoma of the forms)
# all come out in DejaVu Sans, which has no Chinese glyphs.
# - As a Chinese Windows links its interface fonts to a Chinese font, the faces
#   standing for them take the glyphs they lack from the Chinese font installed
#   (the font link list); Latin text keeps DejaVu Sans.
# - The Chinese faces Chinese texts ask for by name (the report's 宋体) are that
#   font. Not so SimSun, MS UI Gothic, PMingLiU and Gulim: Wine links Tahoma and
#   Microsoft Sans Serif to those, and as neither is here, the first of them
#   present would draw all of their text, Latin too, in the Chinese font.
# - Native edit controls draw through Uniscribe, which takes the characters
#   their font lacks not from the font link list but from a face it names for
#   their script, SimSun for Chinese: that face is the Chinese font (Uniscribe's
#   own setting, which no other text reaches).
# A prefix made with another recipe (the marker .fonts names it) is brought to
# this one: its replacements are made anew.
FONTS_RECIPE = "3"
CHINESE_FONT = "WenQuanYi Micro Hei"


def font_settings(path):
    """Writes the recipe's settings as one .reg file (one Wine process imports it)."""
    def multi_string(*items):
        data = ("\0".join(items) + "\0\0").encode("utf-16-le")
        return "hex(7):" + ",".join(f"{byte:02x}" for byte in data)
    lines = ["Windows Registry Editor Version 5.00", "",
             r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]"]
    for face in ("DejaVu Sans", "DejaVu Sans Bold", "DejaVu Sans Oblique", "DejaVu Sans Bold Oblique"):
        lines.append(f'"{face}"={multi_string("wqy-microhei.ttc," + CHINESE_FONT)}')
    replacements = r"HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements"
    lines += ["", f"[-{replacements}]", "", f"[{replacements}]"]
    for face in ("宋体", "新宋体", "NSimSun", "黑体", "SimHei", "微软雅黑", "Microsoft YaHei"):
        lines.append(f'"{face}"="{CHINESE_FONT}"')
    # Uniscribe's fallback faces of the scripts hani and kana (tags as hex).
    lines += ["", r"[HKEY_CURRENT_USER\Software\Wine\Uniscribe\Fallback]"]
    for script in ("696e6168", "616e616b"):
        lines.append(f'"{script}"="{CHINESE_FONT}"')
    with open(path, "wb") as out:
        out.write(("\ufeff" + "\r\n".join(lines) + "\r\n").encode("utf-16-le"))


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as text:
            return text.read()
    except OSError:
        return None


def write_marker(path, text):
    """Writes a marker whole: beside it first, then renamed over it."""
    with open(path + ".new", "w") as out:
        out.write(text + "\n")
    os.replace(path + ".new", path)


def registry_section(text, key):
    """The lines of a section of a Wine registry file."""
    start = text.find("\n[" + key.replace("\\", "\\\\") + "]")
    if start < 0:
        return None
    end = text.find("\n[", start + 1)
    return text[start:end if end >= 0 else len(text)]


def missing_parts(prefix, managed):
    """What a prepared prefix lacks, once its Wine server has saved it: Wine's
    files, the recipe's fonts and, for a prefix without a window manager, its
    setting. An empty list: whole."""
    missing = []
    for part in ("system.reg", "user.reg", "userdef.reg", ".update-timestamp", "drive_c/windows/system32",
                 "dosdevices/c:"):
        if not os.path.exists(os.path.join(prefix, part)):
            missing.append(part)
    user = read_text(os.path.join(prefix, "user.reg")) or ""
    system = read_text(os.path.join(prefix, "system.reg")) or ""
    replacements = registry_section(user, r"Software\Wine\Fonts\Replacements")
    if not replacements or f'="{CHINESE_FONT}"' not in replacements:
        missing.append("the font replacements (user.reg)")
    links = registry_section(system, r"Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink")
    if not links or '"DejaVu Sans"' not in links:
        missing.append("the font links (system.reg)")
    if managed is not None:
        driver = registry_section(user, r"Software\Wine\X11 Driver")
        if not driver or f'"Managed"="{managed}"' not in driver:
            missing.append(f"the window-manager setting {managed} (user.reg)")
    return missing


class WineRun:
    """tools/wine-run: a Windows program under Wine in a private prefix."""

    USAGE = ("usage: wine-run [--prefix DIR [--copy-of TEMPLATE]] [--no-window-manager | --window-manager[=NAME]]\n"
             "                [--peer CMD [--modem-lines LIB]] [--ports N[,M...] --port-search LIB] "
             "program.exe [args...]")

    def __init__(self, prefix=None):
        self.prefix = prefix or os.environ.get("WINEPREFIX") or os.path.join(build_folder(), "wineprefix")
        self.template = None
        self.peer = self.modem_lines = self.ports = self.port_search = None
        self.unmanaged = self.managed = False
        self.wm_name = "openbox"
        self.environment = None
        self.users = None
        self.preparing = None
        self.xvfb = None
        self.display_number = None
        self.wm = None
        self.holder = None
        self.wm_log = None
        self.program = None
        # The last line Wine said on standard error in the last Wine step.
        self.wine_said = ""

    def parse(self, arguments):
        arguments = list(arguments)
        while arguments:
            option = arguments[0]
            if option in ("--prefix", "--copy-of", "--peer", "--modem-lines", "--ports", "--port-search"):
                if len(arguments) < 2:
                    self.usage()
                value = arguments[1]
                del arguments[:2]
                if option == "--prefix":
                    self.prefix = value
                elif option == "--copy-of":
                    self.template = value
                elif option == "--peer":
                    self.peer = value
                elif option == "--modem-lines":
                    self.modem_lines = value
                elif option == "--ports":
                    self.ports = value
                else:
                    self.port_search = value
            elif option == "--no-window-manager":
                self.unmanaged = True
                del arguments[0]
            elif option == "--window-manager":
                self.managed = True
                del arguments[0]
            elif option.startswith("--window-manager="):
                name = option.split("=", 1)[1]
                if name not in ("openbox", "xfwm4"):
                    words.say(f"wine-run: unknown window manager {name} (openbox or xfwm4)")
                    raise Failed(2)
                self.managed = True
                self.wm_name = name
                del arguments[0]
            elif option == "--":
                del arguments[0]
                break
            else:
                break
        if not arguments:
            self.usage()
        return arguments

    def usage(self):
        words.say(self.USAGE)
        raise Failed(2)

    # -- the steps before the program

    def begin(self):
        """Takes the run's shared lock on the prefix's users and prepares the prefix."""
        words.herald("wine-run: starting; press Ctrl+C to stop")
        self.prefix = os.path.abspath(self.prefix)
        os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
        self.wine, self.wineserver = wine_binaries()
        self.environment = wine_environment()
        # Every run holds a shared lock on the prefix's file .users from here to
        # its end, so that a run knows of another that has not started its
        # program yet. A run that ends the prefix's Wine server holds it alone
        # meanwhile: one starting then waits for that, saying so.
        self.users = FileLock(self.prefix + ".users")
        self.users.take(f"wine-run: waiting for another run to end the Wine processes of {self.prefix}; "
                        "press Ctrl+C to stop", fcntl.LOCK_SH)
        if self.template:
            self.template = os.path.abspath(self.template)
            os.makedirs(os.path.dirname(self.template), exist_ok=True)
            self.prepare(self.template)
            self.copy_template()
        else:
            self.prepare(self.prefix)

    def wine_env(self, prefix, **extra):
        environment = dict(self.environment, WINEPREFIX=prefix)
        environment.update(extra)
        return environment

    def wine_step(self, name, prefix, arguments, **extra):
        """Runs a Wine command in prefix; the last line Wine said on its standard
        error is kept for check() to say."""
        step = Step(name, [self.wine, *arguments], wine=True, env=self.wine_env(prefix, **extra), output="errors")
        status = step.run()
        lines = [line.strip() for line in step.captured.decode(errors="replace").splitlines() if line.strip()]
        self.wine_said = lines[-1] if lines else ""
        return status

    def wait_for_server(self, prefix, what):
        """Waits until the prefix's Wine server (and with it Wine's own processes)
        has ended by itself; a wait of more than two seconds says so."""
        with said(f"wine-run: waiting for Wine's own processes of {prefix} to end by themselves, for {what}; "
                  "nothing to close: wait, or press Ctrl+C and run again later"):
            run_step("server", [self.wineserver, "-w"], wine=True, env=self.wine_env(prefix), output="quiet")

    @contextlib.contextmanager
    def prefix_lock(self, prefix):
        """The lock another run holds while it prepares prefix; a wait is said."""
        lock = FileLock(prefix + ".lock")
        try:
            lock.take(f"wine-run: waiting for another run to finish preparing the Wine prefix {prefix} (a first "
                      "preparation takes about 20 s, up to a minute on a busy machine); wait, or press Ctrl+C to stop")
            yield
        finally:
            lock.close()

    def prepare(self, prefix):
        """Makes prefix whole once (marker .prepared, written once every part of it
        was seen there), or brings its fonts to the recipe; parallel runs wait."""
        with self.prefix_lock(prefix):
            if os.path.isfile(os.path.join(prefix, ".prepared")):
                if read_text(os.path.join(prefix, ".fonts")) != FONTS_RECIPE + "\n":
                    self.bring_fonts(prefix)
                return
            self.preparing = prefix
            _preparing.add(prefix)
            self.make_prefix(prefix)
            _preparing.discard(prefix)
            self.preparing = None

    def make_prefix(self, prefix):
        import shutil
        # A prefix not marked whole (a preparation cut short, whoever's) is made
        # again from nothing: Wine would take what it left for prepared.
        if os.path.lexists(prefix):
            end_prefix_processes(prefix)
            with said(f"wine-run: removing the Wine prefix {prefix}, whose preparation was cut short; wait, "
                      "or press Ctrl+C to stop"):
                status = run_step("remove", ["rm", "-rf", "--", prefix])
            if status or os.path.lexists(prefix):
                words.say(f"wine-run: could not remove {prefix}, whose preparation was cut short (rm ended with "
                          f"status {status}); remove it and run again")
                raise Failed(2)
        # (Measured: 20 to 23 s beside builds that kept 30 jobs running on 8
        # cores; 25 s at a load of 29 to 48 on 8 cores.)
        words.say(f"wine-run: preparing the Wine prefix {prefix} (once; about 20 s, up to a minute on a busy "
                  "machine); wait, or press Ctrl+C and run again later")
        # Wine's own preparation, said above. Without a print server, so that no
        # prefix copied from it carries printers.
        status = self.wine_step("wineboot", prefix, ["wineboot", "-i"], CUPS_SERVER=prefix + ".no-print-server")
        words.said_at = time.monotonic()
        self.check(status, f"Wine's preparation of the prefix {prefix} (wineboot)")
        if self.unmanaged:
            # Without a window manager Wine would wait two seconds for one whenever
            # a window is hidden.
            with said(f"wine-run: preparing the Wine prefix {prefix}: no window manager for its windows"):
                status = self.wine_step("managed", prefix,
                                        ["reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N",
                                         "/f"])
            self.check(status, f"the window-manager setting of {prefix} (reg add)")
        # Wine draws caption buttons, check marks and scroll arrows with its own
        # symbol font, which this packaging of Wine does not find where it keeps it.
        for fonts in ("/usr/share/wine/fonts", os.path.join(os.path.dirname(self.wine), "../../share/wine/fonts")):
            if os.path.isfile(os.path.join(fonts, "marlett.ttf")):
                os.makedirs(os.path.join(prefix, "drive_c/windows/Fonts"), exist_ok=True)
                shutil.copy(os.path.join(fonts, "marlett.ttf"), os.path.join(prefix, "drive_c/windows/Fonts/"))
                break
        self.import_fonts(prefix)
        self.wait_for_server(prefix, "the new prefix to be saved")
        missing = missing_parts(prefix, "N" if self.unmanaged else None)
        if missing:
            words.say(f"wine-run: the new Wine prefix {prefix} lacks {', '.join(missing)}; it is made again at the "
                      "next start")
            raise Failed(2)
        write_marker(os.path.join(prefix, ".fonts"), FONTS_RECIPE)
        write_marker(os.path.join(prefix, ".prepared"), "whole")
        words.trace("prepared", prefix)

    def check(self, status, what):
        """Ends the run when the Wine step just run failed, saying which and what
        Wine said last."""
        if status:
            said_by_wine = f" (Wine said: {self.wine_said})" if self.wine_said else ""
            words.say(f"wine-run: {what} ended with status {status}{said_by_wine}; run again, and if it fails "
                      f"again remove {self.preparing or self.prefix} to have it made anew")
            raise Failed(2)

    def import_fonts(self, prefix):
        import tempfile
        handle, settings = tempfile.mkstemp(suffix=".reg")
        os.close(handle)
        try:
            font_settings(settings)
            with said(f"wine-run: setting the fonts of the Wine prefix {prefix} (once; some seconds, longer on a "
                      "busy machine); wait, or press Ctrl+C to stop"):
                status = self.wine_step("fonts", prefix, ["reg", "import", settings])
        finally:
            os.remove(settings)
        self.check(status, f"the fonts of {prefix} (reg import)")

    def bring_fonts(self, prefix):
        """A prefix of an earlier recipe brought to this one. While a program runs
        in it (another copy of QV420.exe) the settings go to its Wine server at
        once, and programs started from then on draw with them."""
        self.preparing = prefix
        running = server_running(prefix)
        self.import_fonts(prefix)
        if not running:
            # Wine's processes started here may not know the display the program
            # gets: a server started for these changes is let end (a few
            # seconds) before the program starts its own, and its files are
            # then seen to hold the recipe.
            self.wait_for_server(prefix, "the font settings to be saved")
            missing = [part for part in missing_parts(prefix, None) if "font" in part]
            if missing:
                words.say(f"wine-run: the fonts of {prefix} were not saved ({', '.join(missing)})")
                raise Failed(2)
        write_marker(os.path.join(prefix, ".fonts"), FONTS_RECIPE)
        self.preparing = None

    def copy_template(self):
        """Makes the prefix a copy of the template, once, and again for a template
        of a newer recipe. A prefix is some 700 MB, nearly all of it the system's
        libraries, side-by-side assemblies, themes, locale data and programs,
        which no program writes: those are linked, everything else (the registry,
        the users' folders, the .ini files) is copied, some 4 MB. Made beside the
        prefix and moved in whole, so that a copy cut short is never used."""
        with self.prefix_lock(self.prefix):
            if os.path.isfile(os.path.join(self.prefix, ".prepared")) and \
                    read_text(os.path.join(self.prefix, ".fonts")) == read_text(os.path.join(self.template, ".fonts")):
                return
            script = r'''
set -e
template=$1 prefix=$2
rm -rf "$prefix" "$prefix.new"
mkdir -p "$prefix.new/drive_c/windows"
excluded=()
for folder in windows/system32 windows/winsxs windows/resources windows/globalization "Program Files"; do
  if [[ -d $template/drive_c/$folder ]]; then
    cp -al "$template/drive_c/$folder" "$prefix.new/drive_c/$(dirname "$folder")/"
    excluded+=("--exclude=./drive_c/$folder")
  fi
done
tar -C "$template" "${excluded[@]}" -cf - . | tar -C "$prefix.new" -xf -
'''
            with said(f"wine-run: copying the Wine prefix {self.template} to {self.prefix}; wait, or press Ctrl+C "
                      "to stop"):
                status = run_step("copy", ["bash", "-c", script, "copy", self.template, self.prefix])
            if status:
                words.say(f"wine-run: could not copy {self.template} to {self.prefix} (status {status})")
                raise Failed(2)
            os.rename(self.prefix + ".new", self.prefix)

    def set_port(self, device):
        """COMn of a Wine prefix is the link dosdevices/comn to a device. Wine makes
        these links anew at every start for the serial ports it finds by itself
        and would take com1 for one of them: the port named in the prefix's
        registry keeps its number."""
        with self.prefix_lock(self.prefix):
            self.preparing = self.prefix
            status = self.wine_step("port", self.prefix, ["reg", "add", r"HKLM\Software\Wine\Ports", "/v", "COM1",
                                                          "/d", device, "/f"])
            self.check(status, f"naming {device} COM1 of {self.prefix} (reg add)")
            self.preparing = None
            link = os.path.join(self.prefix, "dosdevices", "com1")
            with contextlib.suppress(FileNotFoundError):
                os.remove(link)
            os.symlink(device, link)

    # -- the display and the window manager

    def start_display(self):
        """A display of its own, used once its server is seen to serve it."""
        with said("wine-run: starting a virtual display (Xvfb) for the program; wait, or press Ctrl+C to stop"):
            number, self.xvfb, self.holder = start_display(held=True)
        self.display_number = int(number)
        self.environment["DISPLAY"] = f":{number}"

    def display_has_window_manager(self):
        """Whether a window manager manages the display: the window the root names
        in _NET_SUPPORTING_WM_CHECK names itself there too (a manager that has
        ended leaves the root's property behind, naming a window that is gone)."""
        import shutil
        if not shutil.which("xprop"):
            words.say("wine-run: no xprop (run tools/setup)")
            raise Failed(2)

        def checked(*where):
            status, text = capture("xprop", ["xprop", *where, "_NET_SUPPORTING_WM_CHECK"], env=self.environment)
            found = text.rsplit("window id # ", 1)
            return found[1].split()[0] if status == 0 and len(found) == 2 and found[1].split() else None

        window = checked("-root")
        return window is not None and checked("-id", window) == window

    def start_window_manager(self):
        """The window manager's start may take long on a busy machine: the wait
        ends when it manages the display or has ended, within a generous bound; a
        failure says why, with what the window manager said."""
        import tempfile
        import shutil
        within = 120
        if not shutil.which(self.wm_name):
            words.say(f"wine-run: no {self.wm_name} (run tools/setup)")
            raise Failed(2)
        command = ["openbox", "--sm-disable"]
        if self.wm_name == "xfwm4":
            if not shutil.which("dbus-run-session"):
                words.say("wine-run: no dbus-run-session (run tools/setup)")
                raise Failed(2)
            command = ["dbus-run-session", "--", "xfwm4"]
        self.wm_log = tempfile.TemporaryFile()
        # (openbox says why it ends on standard output.) In a session of its own,
        # ended as a whole with the display.
        self.wm = subprocess.Popen(command, start_new_session=True, stdin=subprocess.DEVNULL, stdout=self.wm_log,
                                   stderr=subprocess.STDOUT, env=self.environment)
        track(self.wm.pid)
        display = self.environment["DISPLAY"]
        end = time.monotonic() + within
        with said(f"wine-run: waiting for the window manager ({self.wm_name}) to manage the display {display}; "
                  "wait, or press Ctrl+C to stop"):
            while not self.display_has_window_manager():
                if self.wm.poll() is not None:
                    words.say(f"wine-run: {self.wm_name} ended with status {self.wm.returncode} before it managed "
                              f"the display {display}; it said: {self.wm_said()}")
                    self.wm = None
                    raise Failed(2)
                if time.monotonic() >= end:
                    words.say(f"wine-run: {self.wm_name} did not manage the display {display} within {within} s; "
                              f"it said: {self.wm_said()}")
                    raise Failed(2)
                pause(timeout=0.1)

    def wm_said(self):
        self.wm_log.seek(0)
        return self.wm_log.read().decode(errors="replace").strip()

    def set_managed(self):
        """Whether Wine hands the prefix's windows to a window manager (Y) or draws
        their frames itself (N); the prefix's .managed names the setting made last.
        The server this may start stays for the program: it serves this display."""
        want = "Y" if self.managed or self.display_has_window_manager() else "N"
        marker = os.path.join(self.prefix, ".managed")
        if read_text(marker) == want + "\n":
            return
        with self.prefix_lock(self.prefix):
            self.preparing = self.prefix
            with said(f"wine-run: setting whether a window manager manages the windows of {self.prefix}; wait, "
                      "or press Ctrl+C to stop"):
                status = self.wine_step("managed", self.prefix, ["reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v",
                                                                 "Managed", "/d", want, "/f"])
            self.check(status, f"the window-manager setting of {self.prefix} (reg add)")
            self.preparing = None
            write_marker(marker, want)

    # -- the program

    def used_by_others(self, prefix=None, table=None):
        """Whether another run, or a program this run did not start, uses the
        prefix (by default the run's). When neither does, this run then holds
        the users' lock of its prefix alone; else it keeps its shared one. (A
        lock changed from shared to exclusive is given up first: when another
        holds it, this run's shared one is taken again, so that it never holds
        none while it lives.) table: the look at the processes, when just
        taken."""
        if prefix is None or prefix == self.prefix:
            if not self.users.try_take(fcntl.LOCK_EX):
                self.users.try_take(fcntl.LOCK_SH)
                return True
            if prefix_programs(self.prefix, table):
                # (From exclusive to shared: nobody else holds it, so at once.)
                fcntl.flock(self.users.fd, fcntl.LOCK_SH)
                return True
            return False
        return bool(prefix_programs(prefix, table))

    def end_server_of_another_display(self):
        """A Wine server of the prefix that serves no program and no other run
        (its own processes, the desktop and the services, end by themselves a
        few seconds after the last program) but runs them on another display
        than the program's (an ended run's, whose display may be gone under
        them) is ended before the program starts, so that the program does not
        meet a desktop that is going away: its own is made on its display."""
        if not server_running(self.prefix) or self.used_by_others():
            return
        wanted = b"DISPLAY=" + os.fsencode(self.environment.get("DISPLAY", ""))
        elsewhere = False
        for pid, _, _, _ in processes():
            if wine_process_of(pid, [self.prefix]) and not process_name(pid).startswith("wineserver"):
                with contextlib.suppress(OSError), open(f"{folder(pid)}/environ", "rb") as environ:
                    elsewhere = elsewhere or wanted not in environ.read().split(b"\0")
        if elsewhere:
            words.trace("begin", "other display")
            self.kill_server(self.prefix)
            words.trace("end", "other display")
        # (Back to the run's shared lock, which used_by_others made exclusive.)
        fcntl.flock(self.users.fd, fcntl.LOCK_SH)

    def run_program(self, arguments, word, errors=None):
        """Runs the program in a session of its own (so that Ctrl+C, a closed
        terminal or SIGTERM reaches the launcher alone, which ends it and what it
        started) and returns its status. Its start is said as word once it has
        left the user SAY_AFTER seconds without one. With errors (a file name:
        tools/run), what Wine says on standard error goes there, off the
        terminal, Wine's lines naming a missing module or a display it cannot
        open included; a non-zero status is said with the cause found there."""
        if not self.environment.get("DISPLAY") or self.managed:
            self.start_display()
        else:
            self.check_display()
        if self.managed:
            self.start_window_manager()
        if not self.unmanaged:
            self.set_managed()
        command = [self.wine, *arguments]
        if self.peer or self.ports:
            pair = [os.path.join(ROOT, "tools", "serial-pair"), "--prefix", self.prefix]
            if self.peer:
                pair += ["--peer", self.peer]
            if self.modem_lines:
                pair += ["--modem-lines", self.modem_lines]
            if self.ports:
                pair += ["--ports", self.ports, "--port-search", self.port_search or ""]
            command = [*pair, "--", *command]
        bound = os.environ.get("QV_TEST_TIMEOUT")
        if bound:
            command = ["timeout", "-k", "10", bound, *command]
        self.end_server_of_another_display()
        words.enough()
        check_signals()
        environment = self.wine_env(self.prefix)
        kept = None
        if errors is not None:
            # (A file, not a pipe: Wine's processes that outlive the program
            # write to it unread, never to a reader gone.) Wine's lines naming
            # the cause of a failed start are on, unless WINEDEBUG was set.
            if "WINEDEBUG" not in os.environ:
                environment["WINEDEBUG"] = CAUSE_CHANNELS
            kept = open(f"{errors}.{os.getpid()}", "w+b")
        words.herald(word)
        words.trace("begin", "program")
        try:
            self.program = subprocess.Popen(command, start_new_session=True, env=environment, stderr=kept)
        finally:
            if kept is not None:
                kept.close()
        track(self.program.pid)
        pidfd = os.pidfd_open(self.program.pid)
        try:
            # (Orphans the program's Wine leaves come to the launcher: reaped.)
            while not pause([pidfd], timeout=2.0):
                reap()
        finally:
            os.close(pidfd)
        status = self.program.wait()
        _tracked.discard(self.program.pid)
        # What the program started in its session ends with it.
        end_session(self.program.pid, True)
        words.trace("end", "program")
        # The program was heard of until its end.
        words.said_at = time.monotonic()
        status = status if status >= 0 else 128 - status
        words.enough()
        name = os.path.basename(arguments[0])
        if errors is not None:
            cause = failure_cause(f"{errors}.{os.getpid()}", self.environment.get("DISPLAY", ""))
            if status:
                os.replace(f"{errors}.{os.getpid()}", errors)
                words.say(f"run: {name} ended with status {status}{cause}; what Wine said is in {errors}")
            else:
                os.remove(f"{errors}.{os.getpid()}")
        if bound and status == 124:
            words.say(f"wine-run: {arguments[0]} did not finish within {bound} s")
        if self.wm is not None and self.wm.poll() is not None:
            words.say(f"wine-run: {self.wm_name} ended with status {self.wm.returncode} while the program ran; it "
                      f"said: {self.wm_said()}")
            self.wm = None
        return status

    def check_display(self):
        """The display named by DISPLAY is used only once a client was let in
        there: one that refuses clients (no server, an authority it does not
        accept) ends the run with DISPLAY_REFUSED, saying so, instead of a
        program that waits for ever or ends without a window."""
        import shutil
        display = self.environment["DISPLAY"]
        if not shutil.which("xdpyinfo"):
            words.say("wine-run: no xdpyinfo (run tools/setup)")
            raise Failed(2)
        with said(f"wine-run: checking that the display {display} lets the program in; wait, or press Ctrl+C to "
                  "stop"):
            step = Step("display check", ["timeout", str(HANG_BOUND), "xdpyinfo", "-display", display],
                        env=self.environment, output="errors")
            status = step.run()
        if status:
            lines = [line.strip() for line in step.captured.decode(errors="replace").splitlines() if line.strip()]
            told = f" (xdpyinfo said: {'; '.join(lines[-2:])})" if lines else ""
            hung = f" within {HANG_BOUND} s" if status == 124 else ""
            words.say(f"wine-run: the display {display} (DISPLAY) did not let a client in{hung}{told}; the program "
                      "was not started. Name a display that runs and lets you in (xauth, XAUTHORITY), or unset "
                      "DISPLAY for a hidden one")
            raise Failed(DISPLAY_REFUSED)

    def end(self):
        """Ends what the run made, however it ends, all of it at once, and waits
        for it to be gone: the program and what it started (its session's Wine
        processes first: its wrappers, the time bound and the serial pair, then
        end by themselves and put back what they changed), the Wine of the
        prefixes it used as wine_to_end() decides, the window manager and the
        display."""
        words.enough()
        words.trace("ending", "run")
        session = self.program.pid if self.program is not None and self.program.poll() is None else None
        me = os.getpid()

        def wine_of_session(pid, sid):
            if sid != session or pid == me:
                return False
            with contextlib.suppress(OSError):
                return os.path.basename(os.readlink(f"{folder(pid)}/exe")).startswith("wine")
            return False

        # (The leader is Wine, or a wrapper that ends by itself once Wine has:
        # then the session's Wine processes end first, and what else is left
        # of it once the wrapper has ended.)
        wrapped = session is not None and not wine_of_session(session, session)
        table = processes()
        ending = self.wine_to_end(table)
        # When another program keeps the prefix's Wine, Wine's own processes the
        # run started on its display (the desktop) stay on it: the display is
        # then not ended but let go (its holder and window manager end), and
        # ends by itself with its last client, so that they never lose it.
        kept = self.users is not None and self.prefix not in ending
        let_go = self.xvfb if kept and self.holder is not None else None
        display = [process.pid for process in (self.xvfb, self.wm) if process is not None and process is not let_go]
        if self.holder is not None:
            display.append(self.holder)
        # (What the end waits for is reaped by it; a wrapper is waited for below.)
        _tracked.difference_update(display)
        if session is not None and not wrapped:
            _tracked.discard(session)

        # When another program keeps the prefix's Wine, the run's Wine server and
        # Wine's own processes stay for it; else whatever the run started ends
        # (its launcher's descendants: Wine's server and services too, which
        # leave the sessions they were started in), and so does any Wine
        # process of the prefix.

        def belongs(pid, ppid, sid, parents):
            if sid == session:
                return not wrapped or wine_of_session(pid, sid)
            if pid == me or (let_go is not None and pid == let_go.pid):
                return False
            return sid in display or of_cut_step(pid, sid, parents) or \
                (not kept and descends_from(pid, me, parents)) or wine_process_of(pid, ending)

        def asked(pid):
            if self.xvfb is not None and pid == self.xvfb.pid:
                # (Xvfb, asked to end, removes its socket and lock.)
                return True
            # (A server of a prefix not yet prepared need not save it.)
            return process_name(pid).startswith("wineserver") and pid not in _stopped and \
                not wine_process_of(pid, _preparing)
        end_processes(belongs, asked=asked, table=table)
        words.trace("sent", "ends")
        wait_for_ended()
        if self.xvfb is not None and self.xvfb is not let_go and self.xvfb.poll() is not None:
            # (Its lock, which the launcher took for it, goes with it.)
            release_display_number(self.display_number, self.xvfb.pid)
        self.xvfb = self.wm = self.holder = None
        words.trace("ended", "wine")
        if wrapped:
            with contextlib.suppress(subprocess.TimeoutExpired):
                self.program.wait(timeout=10)
            end_session(session, True)
            _tracked.discard(session)
        words.trace("ended", "run")

    def wine_to_end(self, table):
        """What a run leaves of Wine is decided here alone, whatever step it ends
        at: nothing of a prefix it used (its program's prefix, a template it
        prepared), unless another uses it (used_by_others): then the prefix's
        server and Wine's own processes stay for that. Returns the prefixes
        whose every Wine process ends. Every Wine process of a prefix under its
        first preparation is this run's. table: the look at the processes."""
        prefixes = []
        if self.preparing is not None and self.preparing != self.prefix:
            prefixes.append(self.preparing)
        if self.users is not None:
            prefixes.append(self.prefix)
        return [prefix for prefix in prefixes if prefix in _preparing or not self.used_by_others(prefix, table)]

    def kill_server(self, prefix):
        """Ends the prefix's Wine processes, all of them this run's to end, and
        waits for them: the server is asked to end (it saves the registry); one
        that cannot (stopped) or does not end within a moment (a hung one) is
        killed."""
        end_processes(lambda pid, ppid, sid, parents: wine_process_of(pid, [prefix]),
                      asked=lambda pid: process_name(pid).startswith("wineserver") and pid not in _stopped)
        wait_for_ended()


# ---------------------------------------------------------------- the display

def hold_display(number, launcher, ready):
    """The display's holder (a child forked by the launcher, in a session of its
    own): a client of the display while the launcher lives. Xvfb, started to end
    at its first reset (when its last client leaves), so never resets while the
    launcher lives; once the launcher is gone (ended, or killed with kill -9),
    the display ends with the last client of the run (the program's Wine).
    Writes b"1" to ready once connected (b"0": not)."""
    import socket
    import struct
    code = 0
    try:
        signal.set_wakeup_fd(-1)
        for which in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(which, signal.SIG_DFL)
        os.setsid()
        for name in os.listdir("/proc/self/fd"):
            if int(name) > 2 and int(name) != ready:
                with contextlib.suppress(OSError):
                    os.close(int(name))
        launcher_fd = os.pidfd_open(launcher)
        if os.getppid() != launcher:
            os._exit(0)
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.settimeout(20)
        client.connect(f"/tmp/.X11-unix/X{number}")
        client.sendall(b"l\0" + struct.pack("<HHHH", 11, 0, 0, 0) + b"\0\0")

        def read(size):
            data = b""
            while len(data) < size:
                more = client.recv(size - len(data))
                if not more:
                    raise OSError("the display closed the connection")
                data += more
            return data
        head = read(8)
        read(struct.unpack("<H", head[6:8])[0] * 4)
        if head[0] != 1:
            raise OSError("the display refused the connection")
        os.write(ready, b"1")
        # Until the launcher or the display is gone. The server sends every
        # client some events unasked (MappingNotify, at any change of the
        # keyboard's mapping): read and dropped, they never end the hold.
        client.settimeout(None)
        while launcher_fd not in select.select([launcher_fd, client], [], [])[0]:
            if not client.recv(4096):
                break
    except BaseException:  # (a forked copy of the launcher: it never returns to the launcher's code)
        with contextlib.suppress(OSError):
            os.write(ready, b"0")
        code = 1
    os._exit(code)


def start_holder(number):
    """Forks the display's holder (hold_display); returns its pid once it is
    connected, or None."""
    import warnings
    # (Imported before the fork: the child only finds them.)
    import socket  # noqa: F401
    import struct  # noqa: F401
    reader, writer = os.pipe()
    launcher = os.getpid()
    with warnings.catch_warnings():
        # (The child runs no Python of the writer thread: only system calls.)
        warnings.simplefilter("ignore")
        pid = os.fork()
    if pid == 0:
        os.close(reader)
        hold_display(number, launcher, writer)
    os.close(writer)
    track(pid)
    try:
        answer = b""
        end = time.monotonic() + 20
        while not answer and time.monotonic() < end:
            if pause([reader], timeout=max(0.0, end - time.monotonic())):
                answer = os.read(reader, 1) or b"0"
    except Interrupted:
        _cut.append((pid, True))
        raise
    finally:
        os.close(reader)
    if answer == b"1":
        return pid
    end_session(pid, True)
    with contextlib.suppress(ChildProcessError):
        os.waitpid(pid, 0)
    _tracked.discard(pid)
    return None


# The display numbers the launcher takes, from a place in this range chosen at
# random: away from the low numbers `Xvfb -displayfd` takes for itself.
DISPLAY_NUMBERS = range(100, 900)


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


def start_display(held=False):
    """Starts an Xvfb display of its own; returns (number, its process), or says
    why not and fails; held: (number, its process, its holder's pid), the
    display ending with the last client of the run once the launcher is gone
    (hold_display).

    The number is one whose lock the launcher took (X servers' lock file,
    /tmp/.X<n>-lock), which then names the server: `Xvfb -displayfd` takes none
    for itself, so another server could take its number. The server is used
    only once it reported that number, the lock names it, a client reached it
    there and it still runs; else another number is tried, a bounded number of
    times, saying which check failed. In a session of its own, so that Ctrl+C
    at the terminal does not end the display under the program; without resets:
    a server resets when its last client leaves (the check below is one), and
    drops a client that connects meanwhile."""
    import random
    import shutil
    import tempfile
    attempts = int(os.environ.get("QV_XVFB_ATTEMPTS", "5"))
    within = 20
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
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writer), f":{wanted}", "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp", "-terminate" if held else "-noreset"],
                                    start_new_session=True, pass_fds=[writer], stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=said_by)
        except OSError:
            release_display_number(wanted, os.getpid())
            raise
        finally:
            os.close(writer)
        track(xvfb.pid)
        # (From here the lock names the server: its lock once the launcher is gone.)
        name_in_lock(wanted, xvfb.pid)
        number = b""
        holder = None
        failed = None
        try:
            # Ends at the number, or at once when the server ends without one.
            end = time.monotonic() + within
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
                          else f"Xvfb did not report :{wanted} within {within} s")
            elif number != str(wanted):
                failed = f"Xvfb reported display :{number}, not :{wanted}"
            elif lock_owner(wanted) != xvfb.pid:
                failed = f"the lock {display_lock(wanted)} does not name the server (it names {lock_owner(wanted)})"
            elif xvfb.poll() is not None:
                failed = f"Xvfb reported display :{wanted} and ended"
            else:
                holder = start_holder(wanted) if held else None
                if held and holder is None:
                    failed = f"the display :{wanted} let in no client (the launcher's)"
                elif not display_is_ours(xvfb, wanted, within):
                    failed = f"the display :{wanted} did not answer xdpyinfo while its server ran"
                else:
                    return (str(wanted), xvfb, holder) if held else (str(wanted), xvfb)
        except Interrupted:
            _cut.append((xvfb.pid, True))
            if holder is not None:
                _cut.append((holder, True))
            raise
        finally:
            os.close(reader)
        if holder is not None:
            end_session(holder, True)
            with contextlib.suppress(ChildProcessError):
                os.waitpid(holder, 0)
            _tracked.discard(holder)
        end_session(xvfb.pid, True)
        xvfb.wait()
        _tracked.discard(xvfb.pid)
        release_display_number(wanted, xvfb.pid)
        said_by.seek(0)
        lines = [line.strip() for line in said_by.read().decode(errors="replace").splitlines()
                 if line.strip() and line.strip() != "(EE)"]
        said_by.close()
        told = f"; it said: {lines[-1]}" if lines and "ended without" in failed else ""
        words.say(f"wine-run: {failed}{told} (attempt {attempt})")
    words.say("wine-run: Xvfb did not start")
    raise Failed(1)


def display_is_ours(xvfb, number, within):
    """Whether the display answers a client while the server still runs."""
    if xvfb.poll() is not None:
        return False
    status = run_step("xdpyinfo", ["timeout", str(within), "xdpyinfo", "-display", f":{number}"], output="quiet")
    return status == 0 and xvfb.poll() is None


# ---------------------------------------------------------------- the commands

def check_device(device):
    """Opens DEVICE for reading and writing as the program will (without waiting
    for a carrier), or says why that fails and what to do."""
    def refuse(text):
        words.say(f"run: {text}")
        raise Failed(1)
    try:
        mode = os.stat(device).st_mode
    except OSError as error:
        refuse(f"{device}: {error.strerror}: is the cable plugged in? "
               "(`ls /dev/ttyUSB* /dev/ttyACM*` lists the serial adapters present)")
    if not stat.S_ISCHR(mode):
        refuse(f"{device} is not a serial device")
    try:
        handle = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        serial = os.isatty(handle)
        os.close(handle)
    except OSError as error:
        if error.errno in (errno.EACCES, errno.EPERM):
            import grp
            group = grp.getgrgid(os.stat(device).st_gid).gr_name
            refuse(f"{device}: permission denied. Members of the group '{group}' may open it: "
                   f"sudo usermod -aG {group} \"$USER\", then log out and in again.")
        if error.errno == errno.EBUSY:
            refuse(f"{device} is in use by another program")
        refuse(f"{device}: {error.strerror}")
    if not serial:
        refuse(f"{device} is not a serial device")


def command_run(arguments):
    """tools/run [--port DEVICE]: builds QV420.exe and starts it."""
    device = None
    while arguments:
        if arguments[0] == "--port" and len(arguments) >= 2:
            device = arguments[1]
            arguments = arguments[2:]
        else:
            words.say("usage: tools/run [--port DEVICE]")
            raise Failed(2)
    if device:
        with said(f"run: checking that the packages the run needs are installed (tools/setup) and that {device} "
                  "opens"):
            check_packages()
            check_device(device)
    status = build(["--target", "QV420"])
    if status:
        raise Failed(status)
    run = WineRun(os.path.join(build_folder(), "wineprefix"))
    return run, lambda: start_program(run, device)


def start_program(run, device):
    words.say("run: starting QV420.exe under Wine")
    if not os.environ.get("DISPLAY"):
        words.say("run: no DISPLAY is set, so QV420.exe runs on a hidden virtual display (Xvfb) and shows nothing.")
        words.say("run: set DISPLAY to a display you can see to watch it; press Ctrl+C to stop it.")
    run.begin()
    if device:
        device = os.path.abspath(device)
        run.set_port(device)
        words.say(f"run: {device} is COM1 of the program")
    return run.run_program([os.path.join(build_folder(), "app", "QV420.exe")],
                           "run: QV420.exe is starting under Wine (its window comes within some seconds, longer on a "
                           "busy machine); press Ctrl+C to stop it", os.path.join(build_folder(), "QV420.errors"))


def command_wine_run(arguments):
    run = WineRun()
    program = run.parse(arguments)

    def go():
        run.begin()
        return run.run_program(program, f"wine-run: {os.path.basename(program[0])} is starting under Wine; press "
                                        "Ctrl+C to stop it")
    return run, go


def main():
    take_signals()
    become_subreaper()
    command, arguments = (sys.argv[1], sys.argv[2:]) if len(sys.argv) > 1 else ("", [])
    run = None
    status = 2
    try:
        if command == "build":
            status = build(arguments)
        elif command == "build-folder":
            print(build_folder(), flush=True)
            status = 0
        elif command == "display":
            number, xvfb = start_display()
            print(number, xvfb.pid, flush=True)
            status = 0
        elif command in ("run", "wine-run"):
            run, go = command_run(arguments) if command == "run" else command_wine_run(arguments)
            status = go()
            run.end()
        else:
            words.say("usage: launcher run|build|wine-run|display|build-folder [arguments...]")
    except Interrupted as interrupt:
        if run is not None:
            run.end()
        else:
            end_launched()
        end_as_interrupted(interrupt.args[0])
    except Failed as failure:
        status = failure.status
        if run is not None:
            with contextlib.suppress(Interrupted):
                run.end()
    except Exception as error:  # a fault of the launcher itself: said in its words, nothing left running
        words.say(f"{command or 'launcher'}: internal error: {type(error).__name__}: {error}")
        status = 2
        if run is not None:
            with contextlib.suppress(Exception):
                run.end()
    if _received:
        end_as_interrupted(_received[0])
    finish(status)
