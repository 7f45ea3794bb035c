"""The supervision of the launcher's processes: how each is started, waited
for and ended.

Rules:
- One way: Supervisor.start starts every process the launcher runs (each
  step's command, the program, the display, its holder, the window manager),
  in a session of its own unless asked otherwise (the packages' check, which
  may ask for a password: in the launcher's process group); Supervisor.wait
  waits for one while obeying signals; every end goes through end_processes.
- An end looks at the processes again and again, killing what each look
  finds, until a look finds nothing left: a process forked after one look is
  in the next, and a killed one forks no more. Those asked to end (a server
  that saves its state first) are asked last, once nothing is left to kill.
  Every end is waited for, all together: through a descriptor each (pidfd),
  past a share of the launcher's descriptors through /proc.
- A signal (Ctrl+C, SIGTERM, SIGHUP) is noted and raised as Interrupted at
  the next wait; the step it cut is recorded (cut), and its processes end with
  everything else the run made, in the same looks.
- The launcher is the subreaper of its steps' orphans and reaps those no wait
  takes.
- A look at the processes is a Table, passed to what reads it; the
  supervisor keeps only what lives across looks (the processes it waits for,
  those sent an end, the steps cut, the environments read).
"""
import contextlib
import ctypes
import errno
import fcntl
import os
import resource
import select
import signal
import subprocess
import time

from launcher_words import said, words


class Interrupted(Exception):
    """A signal to obey: the run ends as interrupted by it."""


class Failed(Exception):
    """A step failed; the launcher ends with the status given, its words said."""

    def __init__(self, status):
        super().__init__(status)
        self.status = status


class Signals:
    """Ctrl+C, SIGTERM and SIGHUP, noted (the first) to be obeyed at the next
    check; a wakeup pipe ends a wait when one comes."""

    def __init__(self):
        self.received = []
        self.wakeup, self._wakeup_w = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)

    def take(self):
        """From here on a signal is noted and obeyed by ending what the launcher
        started. Before, with nothing started, it ends the launcher at once, at
        its default action (tools/launcher): this is done before anything is."""
        signal.set_wakeup_fd(self._wakeup_w, warn_on_full_buffer=False)
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, self._note)

    def _note(self, number, _frame):
        if not self.received:
            self.received.append(number)

    def check(self):
        if self.received:
            raise Interrupted(self.received[0])


signals = Signals()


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
    signals.check()
    due = words.due()
    now = time.monotonic()
    bound = timeout
    if due is not None:
        bound = max(0.0, due - now) if bound is None else min(bound, max(0.0, due - now))
    ready = readable([signals.wakeup, *fds], bound)
    if signals.wakeup in ready:
        with contextlib.suppress(OSError):
            os.read(signals.wakeup, 512)
    words.tick()
    signals.check()
    return [fd for fd in ready if fd != signals.wakeup]


def wait_until(condition, bound=None, every=0.05):
    """Polls condition until it holds (True) or bound seconds pass (False), obeying signals."""
    end = None if bound is None else time.monotonic() + bound
    while not condition():
        if end is not None and time.monotonic() >= end:
            return False
        pause(timeout=every)
    return True


# A process whose exit has begun (/proc's flags): it runs no code of its own any more.
PF_EXITING = 0x4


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


class Table:
    """One look at the machine's live processes, as /proc shows them: one
    whose every thread has ended, or is ending, runs no code any more and is
    left out; one whose first thread has ended while another runs is live,
    read through that thread."""

    def __init__(self):
        self.rows = []  # (pid, ppid, sid, state)
        self._names = {}
        self._starts = {}
        self._stopped = set()
        self._folders = {}
        # Every process's parent, an ending one's too: its children are its
        # until it has ended (then they are the launcher's, their subreaper's).
        self.parents = {}
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            fields, process = read_stat(f"/proc/{name}")
            if fields is None:
                continue
            pid = int(name)
            self.parents[pid] = int(fields[1])
            state = fields[0].decode()
            if not runs(fields):
                thread = running_thread(name)
                if thread is None:
                    continue
                self._folders[pid], state = thread
            self.rows.append((pid, int(fields[1]), int(fields[3]), state))
            self._names[pid] = process
            self._starts[pid] = fields[19]
            if state in ("T", "t"):
                self._stopped.add(pid)

    def __iter__(self):
        return iter(self.rows)

    def folder(self, pid):
        """Where pid is read: a thread that runs, when its first has ended."""
        return self._folders.get(pid, f"/proc/{pid}")

    def name(self, pid):
        if pid in self._names:
            return self._names[pid]
        try:
            with open(f"/proc/{pid}/comm") as comm:
                return comm.read().strip()
        except OSError:
            return ""

    def start(self, pid):
        return self._starts.get(pid)

    def stopped(self, pid):
        return pid in self._stopped

    def descends_from(self, pid, ancestor):
        # (Bounded: parents read at different moments might, in theory, make
        # a circle.)
        for _ in range(len(self.parents) + 1):
            if pid <= 1:
                break
            if pid == ancestor:
                return True
            parent = self.parents.get(pid, 0)
            if parent > 1 and parent not in self.parents:
                # Its parent ended after pid was looked at, before its own
                # look: pid has a new one (the subreaper, or init) now.
                fields = read_stat(f"/proc/{pid}")[0]
                parent = int(fields[1]) if fields is not None else 0
                self.parents[pid] = parent
                if parent not in self.parents:
                    return parent == ancestor
            pid = parent
        return False


# A process asked to end (a Wine server, which saves its registry then) is
# killed when it has not ended within this.
ASKED_WITHIN = 1.0
# An end waits for up to a quarter of the descriptors the launcher may hold
# (1024 by default) or 256 processes through a descriptor each (pidfd), and for
# the others through /proc, looked at every POLLED_EVERY seconds: an end may
# meet thousands of processes, and its looks at /proc need descriptors too.
PIDFDS_AT_MOST = min(256, resource.getrlimit(resource.RLIMIT_NOFILE)[0] // 4)
POLLED_EVERY = 0.05


class Ending:
    """A process sent an end, known by its start: watched through its
    descriptor, or without one, through /proc."""

    def __init__(self, pid, pidfd, start, kill_at):
        self.pid = pid
        self.pidfd = pidfd
        self.start = start
        # When it is killed if it has not ended (None: killed already).
        self.kill_at = kill_at

    def gone(self):
        """Whether it has ended (without a descriptor), as a pidfd tells: ended
        or ending, its end not yet taken."""
        fields = read_stat(f"/proc/{self.pid}")[0]
        if fields is None or fields[19] != self.start:
            return True
        # (A first thread ended while another runs: not ended.)
        return fields[0] in (b"Z", b"X", b"x") and running_thread(str(self.pid)) is None

    def kill(self):
        self.kill_at = None
        with contextlib.suppress(OSError):
            if self.pidfd is not None:
                signal.pidfd_send_signal(self.pidfd, signal.SIGKILL)
            elif not self.gone():
                os.kill(self.pid, signal.SIGKILL)


class Supervisor:
    """The launcher's processes: every one is started here, waited for here
    and ended here (the module's rules)."""

    def __init__(self):
        # Processes a wait of the launcher takes: reap() leaves them to it.
        self._waited = set()
        self._started_any = False
        # pid -> Ending: the ends the launcher waits for, this many of them
        # through a descriptor.
        self._ending = {}
        self._pidfds = 0
        # The steps a signal cut short: (session, own_session).
        self._cut = []
        # The environments read, by process and start: looks again and again
        # at many Wine processes read each once.
        self._environments = {}

    @staticmethod
    def look():
        return Table()

    # -- starting and waiting

    def start(self, argv, own_session=True, **popen):
        """Starts argv, in a session of its own (own_session) or in the
        launcher's process group, with Popen's other arguments; returns it."""
        signals.check()
        process = subprocess.Popen(argv, start_new_session=own_session, **popen)
        self._waited.add(process.pid)
        self._started_any = True
        return process

    def wait(self, process, fds=(), take=None):
        """Waits until process has ended (its end not yet taken, so that no
        other process takes its id meanwhile), handing each of fds (a
        collection looked at anew each time: take may remove one) that is
        readable to take(fd); reaps orphans meanwhile; obeys signals."""
        pidfd = os.pidfd_open(process.pid)
        try:
            while True:
                for fd in pause([pidfd, *fds], timeout=2.0):
                    if fd != pidfd:
                        take(fd)
                if os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT):
                    return
                self.reap()
        finally:
            os.close(pidfd)

    def status(self, process, cut=False):
        """Takes the end of process (one cut short was killed: not waited
        for); returns its status (128 + N for a signal N), None when not
        ended."""
        status = process.poll() if cut else process.wait()
        if status is not None:
            self._waited.discard(process.pid)
            return status if status >= 0 else 128 - status
        return None

    def outcome(self, process, bound):
        """An end's wait (signals or not): waits up to bound seconds for
        process to end; takes its end and returns its status, None when it
        has not ended."""
        try:
            pidfd = os.pidfd_open(process.pid)
        except OSError:
            pidfd = None
        if pidfd is not None:
            try:
                readable([pidfd], bound)
            finally:
                os.close(pidfd)
        return self.status(process, cut=True)

    def let_go(self, pid):
        """The launcher takes pid's end no more itself: an end or reap() does."""
        self._waited.discard(pid)

    def reap(self):
        """Reaps the launcher's children no wait takes (a step's orphans, which
        come to the launcher: it is their subreaper)."""
        while True:
            try:
                found = os.waitid(os.P_ALL, 0, os.WEXITED | os.WNOHANG | os.WNOWAIT)
            except ChildProcessError:
                return
            if found is None or found.si_pid in self._waited:
                return
            with contextlib.suppress(ChildProcessError):
                os.waitpid(found.si_pid, os.WNOHANG)

    # -- ending

    def cut(self, session, own_session=True):
        """A step cut short by a signal: its processes end with the run's."""
        self._cut.append((session, own_session))

    def of_cut_step(self, pid, sid, table):
        return any(self.of_session(pid, sid, table, session, own) for session, own in self._cut)

    @staticmethod
    def of_session(pid, sid, table, session, own_session):
        """Whether a process is a step's: of its session, or, for a step in the
        launcher's session, a descendant of the launcher there."""
        me = os.getpid()
        return pid != me and sid == session and (own_session or table.descends_from(pid, me))

    def send_end(self, pid, asked=False):
        """Kills pid, or asks it to end (SIGTERM), killing it ASKED_WITHIN
        seconds later if it has not ended; its end is waited for with the
        others' (wait_for_ended)."""
        number = signal.SIGTERM if asked else signal.SIGKILL
        try:
            pidfd = os.pidfd_open(pid)
        except OSError as error:
            if error.errno not in (errno.EMFILE, errno.ENFILE):
                return  # (Gone.)
            pidfd = None
        # (Its start: one watched through /proc is known by it.)
        fields = read_stat(f"/proc/{pid}")[0]
        try:
            if fields is None:
                raise ProcessLookupError
            if pidfd is None:
                os.kill(pid, number)
            else:
                signal.pidfd_send_signal(pidfd, number)
        except OSError:
            if pidfd is not None:
                os.close(pidfd)
            return
        previous = self._ending.pop(pid, None)
        if previous is not None and previous.pidfd is not None:
            os.close(previous.pidfd)
            self._pidfds -= 1
        if pidfd is not None and self._pidfds >= PIDFDS_AT_MOST:
            os.close(pidfd)
            pidfd = None
        self._pidfds += pidfd is not None
        self._ending[pid] = Ending(pid, pidfd, fields[19], time.monotonic() + ASKED_WITHIN if asked else None)

    def wait_for_ended(self, bound=5.0):
        """Waits until every process sent an end is gone (the launcher's own
        children reaped), all of them together: their end (the kernel freeing
        their memory) is slow on a busy machine, and so is the end of
        thousands. One asked to end and still there after its moment is
        killed. Gives up only when none has ended for bound seconds (a
        process that cannot end)."""
        last = time.monotonic()
        while self._ending:
            now = time.monotonic()
            if now >= last + bound:
                for pid in self._ending:
                    with contextlib.suppress(OSError), open(f"/proc/{pid}/stat") as stat_file:
                        words.trace("not ended", stat_file.read().strip())
                return False
            due = min((ending.kill_at for ending in self._ending.values() if ending.kill_at is not None),
                      default=last + bound)
            by_fd = {ending.pidfd: pid for pid, ending in self._ending.items() if ending.pidfd is not None}
            timeout = max(0.0, min(due, last + bound) - now)
            if len(by_fd) < len(self._ending):
                timeout = min(timeout, POLLED_EVERY)
            ended = [by_fd[pidfd] for pidfd in readable(list(by_fd), timeout)]
            ended += [pid for pid, ending in self._ending.items() if ending.pidfd is None and ending.gone()]
            for pid in ended:
                ending = self._ending.pop(pid)
                if ending.pidfd is not None:
                    os.close(ending.pidfd)
                    self._pidfds -= 1
                if pid not in self._waited:
                    # (The launcher's own child is taken at once: none is left
                    # when the launcher ends, for a parent that reaps none.)
                    with contextlib.suppress(ChildProcessError):
                        os.waitpid(pid, os.WNOHANG)
            if ended:
                last = time.monotonic()
            self.reap()
            now = time.monotonic()
            for pid, ending in self._ending.items():
                if ending.kill_at is not None and now >= ending.kill_at:
                    ending.kill()
                    words.trace("killed", f"{pid}, asked to end {ASKED_WITHIN} s before")
        return True

    def end_processes(self, belongs, bound=10.0, asked=lambda pid, table: False, table=None):
        """Ends every live process for which belongs(pid, sid, table) holds,
        looking again until no other is there (the module's rules). Each is
        killed, or asked to end when asked(pid, table) holds: those last, once
        a look finds none left to kill, so that no process killed meets one
        asked gone (a display, a Wine server) and says so. table: the first
        look, when just taken."""
        sent = set()
        waiting = []
        end = time.monotonic() + bound
        while True:
            table = table or self.look()
            left = [pid for pid, _, sid, _ in table if pid not in sent and belongs(pid, sid, table)]
            sent.update(left)
            killed = []
            for pid in left:
                (waiting if asked(pid, table) else killed).append(pid)
            for pid in killed:
                self.send_end(pid)
            out_of_time = time.monotonic() >= end
            if not killed or out_of_time:
                for pid in waiting:
                    self.send_end(pid, asked=True)
                waiting = []
                if not left:
                    return True
                if out_of_time:
                    return False
            table = None
            self.reap()

    def end_session(self, session, own_session=True):
        """Ends a step's processes (of_session)."""
        return self.end_processes(lambda pid, sid, table: self.of_session(pid, sid, table, session, own_session))

    def end_launched(self):
        """Ends everything the launcher started and still runs: its descendants
        (it is the subreaper of their orphans)."""
        if not self._started_any:
            return
        me = os.getpid()
        self.end_processes(lambda pid, sid, table: pid != me and table.descends_from(pid, me))

    # -- what a look reads

    def wine_process_of(self, table, pid, prefixes):
        """Whether pid is a Wine process (named wine* or *.exe) whose WINEPREFIX is one of prefixes."""
        if not prefixes:
            return False
        name = table.name(pid)
        if not (name.startswith("wine") or name.endswith(".exe")):
            return False
        key = (pid, table.start(pid))
        variables = self._environments.get(key)
        if variables is None:
            try:
                with open(f"{table.folder(pid)}/environ", "rb") as environ:
                    variables = environ.read().split(b"\0")
            except OSError:
                return False
            # (None read while the process starts or ends, nor of a process not looked at.)
            if key[1] is not None and variables != [b""]:
                self._environments[key] = variables
        return any(b"WINEPREFIX=" + os.fsencode(prefix) in variables for prefix in prefixes)

    # -- the launcher's own end

    def end_as_interrupted(self, number):
        """Ends the launcher as one interrupted by the signal number ends (130 for Ctrl+C)."""
        self.wait_for_ended()
        words.flush()
        signal.signal(number, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, [number])
        os.kill(os.getpid(), number)
        os._exit(128 + number)

    def finish(self, status):
        self.wait_for_ended()
        words.flush()
        os._exit(status)


def become_subreaper():
    """Orphans of the launcher's steps come to it, so that none escapes their end."""
    with contextlib.suppress(OSError, AttributeError):
        ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER


class Step:
    """A command the launcher waits for. It runs in a session of its own (with
    own_session) or in the launcher's; a signal meanwhile records it as cut
    (its processes end with the run's) and is raised as Interrupted. After a
    normal end what it left in its session ends too, but for Wine's commands
    (wine): the Wine processes they leave are the prefix's, ended by the
    prefix's rules."""

    def __init__(self, supervisor, name, argv, own_session=True, wine=False, env=None, stdin=subprocess.DEVNULL,
                 output="relay", cwd=None, pass_fds=()):
        self.supervisor = supervisor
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
        signals.check()
        stdout, stderr = self._streams()
        words.trace("begin", self.name)
        try:
            process = self.supervisor.start(self.argv, self.own_session, stdin=self.stdin, stdout=stdout,
                                            stderr=stderr, env=self.env, cwd=self.cwd, pass_fds=self.pass_fds)
        except OSError as error:
            words.trace("end", self.name)
            words.say(f"could not start {self.argv[0]}: {error.strerror}")
            raise Failed(127) from error
        sid = process.pid if self.own_session else os.getsid(0)
        streams = {}
        for stream, target in ((process.stdout, 1), (process.stderr, 2)):
            if stream is not None:
                streams[stream.fileno()] = (stream, target)
        cut = False
        try:
            self.supervisor.wait(process, streams, lambda fd: self._take(fd, streams))
            # Its leader has ended: what else of it lives ends too.
            if not self.wine:
                self.supervisor.end_session(sid, self.own_session)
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
            words.trace("interrupted", self.name)
            self.supervisor.cut(sid, self.own_session)
            cut = True
            raise
        finally:
            for stream, _ in streams.values():
                stream.close()
            status = self.supervisor.status(process, cut=cut)
            words.trace("end", self.name)
        return status

    def _take(self, fd, streams):
        if fd not in streams:
            return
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

    def held_by_others(self):
        """Whether another open of the file holds a lock on it (/proc/locks):
        a question that changes no lock. Asked while holding one: when that is
        not found there (a file system naming its files otherwise), the answer
        is yes."""
        try:
            where = os.fstat(self.fd)
            with open("/proc/locks") as locks:
                lines = locks.read().splitlines()
        except OSError:
            return True
        inode = f"{os.major(where.st_dev):02x}:{os.minor(where.st_dev):02x}:{where.st_ino}"
        me = str(os.getpid())
        mine = False
        for line in lines:
            fields = line.split()
            # N: FLOCK ADVISORY READ|WRITE PID MAJ:MIN:INODE START END (a
            # waiter's line begins "N: ->").
            if len(fields) > 5 and fields[1] == "FLOCK" and fields[5] == inode:
                if fields[4] != me:
                    return True
                mine = True
        return not mine

    def close(self):
        os.close(self.fd)
