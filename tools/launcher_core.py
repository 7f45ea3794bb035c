"""The launcher's commands: what tools/run, tools/build and tools/wine-run do,
in one program (tools/launcher, which loads this module, is its start), and
the run of a program under Wine.

    launcher run [--port DEVICE]            (tools/run)
    launcher build [cmake --build args...]  (tools/build)
    launcher wine-run [options] program.exe [args...]   (tools/wine-run)
    launcher display                        (tools/xvfb-display: prints "NUMBER PID")
    launcher build-folder                   (tools/test: prints where the checkout builds)

The work is split by concern, each module with its rules at its top:
launcher_processes (how every process is started, waited for and ended),
launcher_words (everything said, the word clock, the trace), launcher_build
(the packages, the build folder, the build), launcher_prefix (the Wine
prefixes and who uses them), launcher_display (the display and the window
manager).

Rules here:
- A run ends in one place (WineRun.end), whatever step it ends at, all at once:
  the program and what it started, the Wine the prefix's rules let end, the
  window manager and the display; it is waited for until nothing is left.
- The program's failure is said with the cause Wine named on its standard
  error (kept in a file, off the terminal), or its last line; its start is
  said as any step's is.
- Signals are taken before anything is started; the launcher ends as
  interrupted by the first (130 for Ctrl+C), once all it made has gone.
"""
import contextlib
import errno
import os
import stat
import sys

from launcher_build import ROOT, build, build_folder, check_packages
from launcher_display import WindowManager, check_display, release_display_number, start_display
from launcher_prefix import Prefixes
from launcher_processes import Failed, Interrupted, Supervisor, become_subreaper, signals
from launcher_words import said, words

# The program's Wine says on standard error why it could not start: a module
# it did not find (module) and a display it could not open (winediag).
CAUSE_CHANNELS = "-all,err+module,err+winediag"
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




class WineRun(Prefixes):
    """tools/wine-run: a Windows program under Wine in a private prefix."""

    USAGE = ("usage: wine-run [--prefix DIR [--copy-of TEMPLATE]] [--no-window-manager | --window-manager[=NAME]]\n"
             "                [--peer CMD [--modem-lines LIB]] [--ports N[,M...] --port-search LIB] "
             "program.exe [args...]")

    def __init__(self, supervisor, prefix=None):
        super().__init__(supervisor, prefix or os.environ.get("WINEPREFIX") or
                         os.path.join(build_folder(), "wineprefix"))
        self.peer = self.modem_lines = self.ports = self.port_search = None
        self.unmanaged = self.managed = False
        self.wm_name = "openbox"
        self.xvfb = None
        self.display_number = None
        self.holder = None
        self.wm = None
        self.program = None
        # What Wine says while the program runs, until the run has read it.
        self.errors_part = None
        self.ended = False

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


    # -- the display and the window manager

    def start_display(self):
        """A display of its own, used once its server is seen to serve it."""
        with said("wine-run: starting a virtual display (Xvfb) for the program; wait, or press Ctrl+C to stop"):
            self.display_number, self.xvfb, self.holder = start_display(self.supervisor, held=True)
        self.environment["DISPLAY"] = f":{self.display_number}"

    # -- the program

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
            check_display(self.supervisor, self.environment)
        if self.managed:
            self.wm = WindowManager(self.supervisor, self.wm_name, self.environment)
            self.wm.start()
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
        signals.check()
        environment = self.wine_env(self.prefix)
        kept = None
        if errors is not None:
            # (A file, not a pipe: Wine's processes that outlive the program
            # write to it unread, never to a reader gone.) Wine's lines naming
            # the cause of a failed start are on, unless WINEDEBUG was set.
            if "WINEDEBUG" not in os.environ:
                environment["WINEDEBUG"] = CAUSE_CHANNELS
            self.errors_part = f"{errors}.{os.getpid()}"
            kept = open(self.errors_part, "w+b")
        words.herald(word)
        words.trace("begin", "program")
        try:
            self.program = self.supervisor.start(command, env=environment, stderr=kept)
        finally:
            if kept is not None:
                kept.close()
        self.supervisor.wait(self.program)
        status = self.supervisor.status(self.program)
        # What the program started in its session ends with it.
        self.supervisor.end_session(self.program.pid)
        words.trace("end", "program")
        # The program was heard of until its end.
        words.heard()
        words.enough()
        name = os.path.basename(arguments[0])
        if errors is not None:
            cause = failure_cause(self.errors_part, self.environment.get("DISPLAY", ""))
            if status:
                os.replace(self.errors_part, errors)
                self.errors_part = None
                words.say(f"run: {name} ended with status {status}{cause}; what Wine said is in {errors}")
        if bound and status == 124:
            words.say(f"wine-run: {arguments[0]} did not finish within {bound} s")
        if self.wm is not None:
            self.wm.ended()
        return status

    def end(self):
        """Ends what the run made, however it ends, all of it at once, and waits
        for it to be gone: the program and what it started (its session's Wine
        processes first: its wrappers, the time bound and the serial pair, then
        end by themselves and put back what they changed), the Wine of the
        prefixes it used as wine_to_end() decides, the window manager and the
        display. Once: a second call does nothing."""
        if self.ended:
            return
        self.ended = True
        words.enough()
        words.trace("ending", "run")
        supervisor = self.supervisor
        session = self.program.pid if self.program is not None and self.program.poll() is None else None
        me = os.getpid()
        table = supervisor.look()

        def wine_of_session(pid, sid):
            if sid != session or pid == me:
                return False
            with contextlib.suppress(OSError):
                return os.path.basename(os.readlink(f"{table.folder(pid)}/exe")).startswith("wine")
            return False

        # (The leader is Wine, or a wrapper that ends by itself once Wine has:
        # then the session's Wine processes end first, and what else is left
        # of it once the wrapper has ended.)
        wrapped = session is not None and not wine_of_session(session, session)
        ending = self.wine_to_end(table) if self.environment is not None else []
        # When another program keeps the prefix's Wine, Wine's own processes the
        # run started on its display (the desktop) stay on it: the display is
        # then not ended but let go (its holder and window manager end), and
        # ends by itself with its last client, so that they never lose it.
        kept = self.users is not None and self.prefix not in ending
        wm = self.wm.process if self.wm is not None else None
        let_go = self.xvfb if kept and self.holder is not None else None
        display = [process.pid for process in (self.xvfb, wm, self.holder)
                   if process is not None and process is not let_go]
        # (What the end waits for is taken by it; a wrapper is waited for below.)
        for pid in display:
            supervisor.let_go(pid)
        if session is not None and not wrapped:
            supervisor.let_go(session)

        # When another program keeps the prefix's Wine, the run's Wine server and
        # Wine's own processes stay for it; else whatever the run started ends
        # (its launcher's descendants: Wine's server and services too, which
        # leave the sessions they were started in), and so does any Wine
        # process of the prefix.

        def belongs(pid, sid, table):
            if sid == session:
                return not wrapped or wine_of_session(pid, sid)
            if pid == me or (let_go is not None and pid == let_go.pid):
                return False
            return sid in display or supervisor.of_cut_step(pid, sid, table) or \
                (not kept and table.descends_from(pid, me)) or supervisor.wine_process_of(table, pid, ending)

        first = [self.preparing[0]] if self.preparing is not None and self.preparing[1] else []

        def asked(pid, table):
            if self.xvfb is not None and pid == self.xvfb.pid:
                # (Xvfb, asked to end, removes its socket.)
                return True
            # (A server of a prefix not yet prepared need not save it.)
            return table.name(pid).startswith("wineserver") and not table.stopped(pid) and \
                not supervisor.wine_process_of(table, pid, first)
        supervisor.end_processes(belongs, asked=asked, table=table)
        words.trace("sent", "ends")
        supervisor.wait_for_ended()
        if self.xvfb is not None and self.xvfb is not let_go and self.xvfb.poll() is not None:
            # (Its lock, which the launcher took for it, goes with it.)
            release_display_number(self.display_number, self.xvfb.pid)
        if self.wm is not None:
            self.wm.remove_home()
        self.xvfb = self.wm = self.holder = None
        words.trace("ended", "wine")
        # (Once nothing writes to it: a file no word names goes, whether the
        # program ended well or the run was cut.)
        if self.errors_part is not None:
            with contextlib.suppress(FileNotFoundError):
                os.remove(self.errors_part)
            self.errors_part = None
        if wrapped:
            supervisor.outcome(self.program, 10)
            supervisor.end_session(session)
            supervisor.let_go(session)
        words.trace("ended", "run")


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


def command_run(supervisor, arguments):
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
            check_packages(supervisor, "run")
            check_device(device)
    status = build(supervisor, ["--target", "QV420"])
    if status:
        raise Failed(status)
    run = WineRun(supervisor, os.path.join(build_folder(), "wineprefix"))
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


def command_wine_run(supervisor, arguments):
    run = WineRun(supervisor)
    program = run.parse(arguments)

    def go():
        run.begin()
        return run.run_program(program, f"wine-run: {os.path.basename(program[0])} is starting under Wine; press "
                                        "Ctrl+C to stop it")
    return run, go


def main():
    signals.take()
    become_subreaper()
    supervisor = Supervisor()
    command, arguments = (sys.argv[1], sys.argv[2:]) if len(sys.argv) > 1 else ("", [])
    run = None
    status = 2
    try:
        if command == "build":
            status = build(supervisor, arguments)
        elif command == "build-folder":
            print(build_folder(), flush=True)
            status = 0
        elif command == "display":
            number, xvfb, _ = start_display(supervisor)
            print(number, xvfb.pid, flush=True)
            status = 0
        elif command in ("run", "wine-run"):
            run, go = command_run(supervisor, arguments) if command == "run" else \
                command_wine_run(supervisor, arguments)
            status = go()
            run.end()
        else:
            words.say("usage: launcher run|build|wine-run|display|build-folder [arguments...]")
    except Interrupted as interrupt:
        if run is not None:
            run.end()
        else:
            supervisor.end_launched()
        supervisor.end_as_interrupted(interrupt.args[0])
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
    if signals.received:
        supervisor.end_as_interrupted(signals.received[0])
    supervisor.finish(status)
