"""The Wine prefixes: their preparation, their fonts and settings, and who
uses them (what a run leaves of Wine).

Rules:
- A prefix is made whole or not at all: Wine's own preparation, the
  settings, the fonts, the wait for its server to save them, and only once
  every part was seen in its files is it marked .prepared (write_marker: made
  beside and renamed). One not so marked is removed (with its Wine) and made
  again from nothing. A template's copy is made beside the prefix and moved
  in whole.
- One record says which prefix is being changed (preparation(): set and
  cleared there alone, the run's end made inside it when it is cut short), and
  whether it is a first preparation: every Wine process of such a prefix is
  the run's own.
- Every run holds a shared lock on the prefix's .users for its life, taken
  through .ending; a run that ends the prefix's Wine holds .ending alone
  meanwhile. Whether others use a prefix is a question that changes no lock
  (used_by_others); claiming the end is an act of its own (claim_ending).
- Every Wine step's status is looked at; a failure says which, with the last
  line Wine said on its standard error.
"""
import contextlib
import fcntl
import os

from launcher_display import has_window_manager
from launcher_processes import Failed, FileLock, Step
from launcher_words import said, words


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
    # (winemenubuilder would write menu entries for Wine's programs in the
    # user's home.)
    environment.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d")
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




OWN_PROGRAMS = {"services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe", "rpcss.exe", "wineboot.exe",
                "winemenubuilder.exe"}


def prefix_programs(table, prefix):
    """The programs that run in prefix and are not this run's: its Wine
    processes (by their WINEPREFIX) but its server, Wine's own (the services
    and the desktop Wine starts beside a program, which end by themselves after
    the last program) and the launcher's descendants (every process a step
    started, which comes to the launcher when its parent ends: the launcher is
    its subreaper; one just forked, or killed and not yet ended, included).
    Whoever else started one counts. table: a look at the processes."""
    try:
        where = os.stat(prefix)
    except OSError:
        return []
    system = "c:\\windows\\system32\\"
    found = []
    me = os.getpid()
    for pid, _, _, _ in table:
        if table.descends_from(pid, me):
            continue
        try:
            exe = os.path.basename(os.readlink(f"{table.folder(pid)}/exe"))
            if not exe.startswith("wine") or exe.startswith("wineserver"):
                continue
            with open(f"{table.folder(pid)}/environ", "rb") as environ:
                variables = dict(item.split(b"=", 1) for item in environ.read().split(b"\0") if b"=" in item)
            with open(f"{table.folder(pid)}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace").lower().split()
            cwd = os.readlink(f"{table.folder(pid)}/cwd")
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


class Prefixes:
    """The prefix work of a run (WineRun): its prefix, a template, the
    environment of Wine's commands and the record of a preparation."""

    def __init__(self, supervisor, prefix):
        self.supervisor = supervisor
        self.prefix = prefix
        self.template = None
        self.environment = None
        self.users = None
        # (prefix, first preparation) while one is changed: preparation().
        self.preparing = None
        # The .ending locks of the prefixes whose Wine this run ends.
        self.endings = []
        # The last line Wine said on standard error in the last Wine step.
        self.wine_said = ""

    @contextlib.contextmanager
    def preparation(self, prefix, first=False):
        """The record of a preparation under way, set and cleared here alone.
        One cut short (a signal, a failure) ends the run's work here, while
        the record still says what was being prepared."""
        self.preparing = (prefix, first)
        try:
            yield
        except BaseException:
            self.end()
            raise
        finally:
            self.preparing = None

    def begin(self):
        """Takes the run's shared lock on the prefix's users and prepares the prefix."""
        words.herald("wine-run: starting; press Ctrl+C to stop")
        self.prefix = os.path.abspath(self.prefix)
        os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
        self.wine, self.wineserver = wine_binaries()
        self.environment = wine_environment()
        # Every run holds a shared lock on the prefix's file .users from here to
        # its end, so that a run knows of another that has not started its
        # program yet. It takes it through .ending, which a run that ends the
        # prefix's Wine holds alone meanwhile: one starting then waits for
        # that, saying so.
        ending = FileLock(self.prefix + ".ending")
        try:
            ending.take(f"wine-run: waiting for another run to end the Wine processes of {self.prefix}; "
                        "press Ctrl+C to stop", fcntl.LOCK_SH)
            self.users = FileLock(self.prefix + ".users")
            self.users.take(f"wine-run: waiting for another run to end the Wine processes of {self.prefix}; "
                            "press Ctrl+C to stop", fcntl.LOCK_SH)
        finally:
            ending.close()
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
        step = Step(self.supervisor, name, [self.wine, *arguments], wine=True, env=self.wine_env(prefix, **extra),
                    output="errors")
        status = step.run()
        lines = [line.strip() for line in step.captured.decode(errors="replace").splitlines() if line.strip()]
        self.wine_said = lines[-1] if lines else ""
        return status

    def wait_for_server(self, prefix, what):
        """Waits until the prefix's Wine server (and with it Wine's own processes)
        has ended by itself; a wait of more than two seconds says so."""
        with said(f"wine-run: waiting for Wine's own processes of {prefix} to end by themselves, for {what}; "
                  "nothing to close: wait, or press Ctrl+C and run again later"):
            Step(self.supervisor, "server", [self.wineserver, "-w"], wine=True, env=self.wine_env(prefix),
                 output="quiet").run()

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
            with self.preparation(prefix, first=True):
                self.make_prefix(prefix)

    def remove_prefix(self, prefix, why):
        """Removes prefix, not made whole (why: how), with its Wine processes."""
        self.supervisor.end_processes(
            lambda pid, sid, table: self.supervisor.wine_process_of(table, pid, [prefix]))
        with said(f"wine-run: removing the Wine prefix {prefix}, {why}; wait, or press Ctrl+C to stop"):
            status = Step(self.supervisor, "remove", ["rm", "-rf", "--", prefix]).run()
        if status or os.path.lexists(prefix):
            words.say(f"wine-run: could not remove {prefix}, {why} (rm ended with status {status}); remove it and "
                      "run again")
            raise Failed(2)

    def make_prefix(self, prefix):
        import shutil
        # A prefix not marked whole (a preparation cut short, whoever's) is made
        # again from nothing: Wine would take what it left for prepared.
        if os.path.lexists(prefix):
            self.remove_prefix(prefix, "whose preparation was cut short")
        # (Measured: 20 to 23 s beside builds that kept 30 jobs running on 8
        # cores; 25 s at a load of 29 to 48 on 8 cores.)
        words.say(f"wine-run: preparing the Wine prefix {prefix} (once; about 20 s, up to a minute on a busy "
                  "machine); wait, or press Ctrl+C and run again later")
        # Wine's own preparation, said above. Without a print server, so that no
        # prefix copied from it carries printers. Wine's start in a new prefix
        # fails now and then on a busy machine (its loader finding no
        # kernel32.dll, seen once in 180 starts beside 16 busy processes): a
        # failed one is made again from nothing once, as the user would.
        for attempt in (1, 2):
            status = self.wine_step("wineboot", prefix, ["wineboot", "-i"], CUPS_SERVER=prefix + ".no-print-server")
            # (Said as it began: the user was told of it until now.)
            words.heard()
            if not status or attempt == 2:
                break
            words.say(f"wine-run: Wine's preparation of the prefix {prefix} (wineboot) ended with status "
                      f"{status}{self.wine_words()}; it is made again")
            self.remove_prefix(prefix, "whose preparation failed")
            words.say(f"wine-run: preparing the Wine prefix {prefix} again (about 20 s, up to a minute on a busy "
                      "machine); wait, or press Ctrl+C and run again later")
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

    def wine_words(self):
        """What Wine said last in the last Wine step, as " (Wine said: ...)", or ""."""
        return f" (Wine said: {self.wine_said})" if self.wine_said else ""

    def check(self, status, what):
        """Ends the run when the Wine step just run failed, saying which and what
        Wine said last."""
        if status:
            words.say(f"wine-run: {what} ended with status {status}{self.wine_words()}; run again, and if it fails "
                      f"again remove {self.preparing[0] if self.preparing else self.prefix} to have it made anew")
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
        with self.preparation(prefix):
            running = server_running(prefix)
            self.import_fonts(prefix)
            if not running:
                # Wine's processes started here may not know the display the
                # program gets: a server started for these changes is let end (a
                # few seconds) before the program starts its own, and its files
                # are then seen to hold the recipe.
                self.wait_for_server(prefix, "the font settings to be saved")
                missing = [part for part in missing_parts(prefix, None) if "font" in part]
                if missing:
                    words.say(f"wine-run: the fonts of {prefix} were not saved ({', '.join(missing)})")
                    raise Failed(2)
            write_marker(os.path.join(prefix, ".fonts"), FONTS_RECIPE)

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
                status = Step(self.supervisor, "copy", ["bash", "-c", script, "copy", self.template, self.prefix]).run()
            if status:
                words.say(f"wine-run: could not copy {self.template} to {self.prefix} (status {status})")
                raise Failed(2)
            os.rename(self.prefix + ".new", self.prefix)

    def set_port(self, device):
        """COMn of a Wine prefix is the link dosdevices/comn to a device. Wine makes
        these links anew at every start for the serial ports it finds by itself
        and would take com1 for one of them: the port named in the prefix's
        registry keeps its number."""
        with self.prefix_lock(self.prefix), self.preparation(self.prefix):
            status = self.wine_step("port", self.prefix, ["reg", "add", r"HKLM\Software\Wine\Ports", "/v", "COM1",
                                                          "/d", device, "/f"])
            self.check(status, f"naming {device} COM1 of {self.prefix} (reg add)")
            link = os.path.join(self.prefix, "dosdevices", "com1")
            with contextlib.suppress(FileNotFoundError):
                os.remove(link)
            os.symlink(device, link)

    # -- the display and the window manager

    def set_managed(self):
        """Whether Wine hands the prefix's windows to a window manager (Y) or draws
        their frames itself (N); the prefix's .managed names the setting made last.
        The server this may start stays for the program: it serves this display."""
        want = "Y" if self.managed or has_window_manager(self.supervisor, self.environment) else "N"
        marker = os.path.join(self.prefix, ".managed")
        if read_text(marker) == want + "\n":
            return
        with self.prefix_lock(self.prefix), self.preparation(self.prefix):
            with said(f"wine-run: setting whether a window manager manages the windows of {self.prefix}; wait, "
                      "or press Ctrl+C to stop"):
                status = self.wine_step("managed", self.prefix, ["reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v",
                                                                 "Managed", "/d", want, "/f"])
            self.check(status, f"the window-manager setting of {self.prefix} (reg add)")
            write_marker(marker, want)

    # -- who uses the prefix

    def used_by_others(self, table, prefix=None):
        """Whether another run (its shared lock on .users: a question that
        changes no lock), or a program this run did not start, uses the prefix
        (by default the run's). table: a look at the processes."""
        if prefix is None or prefix == self.prefix:
            if self.users.held_by_others():
                return True
        return bool(prefix_programs(table, prefix or self.prefix))

    def claim_ending(self, prefix):
        """The lock a run holds while it ends the prefix's Wine (.ending, which
        a run starting takes shared before its .users), or None when another
        run is starting: then the prefix is another's too."""
        ending = FileLock(prefix + ".ending")
        if ending.try_take(fcntl.LOCK_EX):
            return ending
        ending.close()
        return None

    def end_server_of_another_display(self):
        """A Wine server of the prefix that serves no program and no other run
        (its own processes, the desktop and the services, end by themselves a
        few seconds after the last program) but runs them on another display
        than the program's (an ended run's, whose display may be gone under
        them) is ended before the program starts, so that the program does not
        meet a desktop that is going away: its own is made on its display."""
        if not server_running(self.prefix):
            return
        ending = self.claim_ending(self.prefix)
        if ending is None:
            return
        try:
            table = self.supervisor.look()
            if self.used_by_others(table):
                return
            wanted = b"DISPLAY=" + os.fsencode(self.environment.get("DISPLAY", ""))
            elsewhere = False
            for pid, _, _, _ in table:
                if self.supervisor.wine_process_of(table, pid, [self.prefix]) and \
                        not table.name(pid).startswith("wineserver"):
                    with contextlib.suppress(OSError), open(f"{table.folder(pid)}/environ", "rb") as environ:
                        elsewhere = elsewhere or wanted not in environ.read().split(b"\0")
            if elsewhere:
                words.trace("begin", "other display")
                self.kill_server(self.prefix)
                words.trace("end", "other display")
        finally:
            ending.close()

    def wine_to_end(self, table):
        """What a run leaves of Wine is decided here alone, whatever step it ends
        at: nothing of a prefix it used (its program's prefix, a template it
        prepared), unless another uses it (used_by_others, or another run
        starting: claim_ending): then the prefix's server and Wine's own
        processes stay for that. Returns the prefixes whose every Wine process
        ends; the run holds their .ending until it ends. Every Wine process of
        a prefix under its first preparation is this run's. table: a look at
        the processes."""
        prefixes = []
        if self.preparing is not None and self.preparing[0] != self.prefix:
            prefixes.append(self.preparing[0])
        if self.users is not None:
            prefixes.append(self.prefix)
        ending = []
        for prefix in prefixes:
            if self.preparing == (prefix, True):
                ending.append(prefix)
                continue
            claimed = self.claim_ending(prefix)
            if claimed is not None and not self.used_by_others(table, prefix):
                # (Held until the launcher ends: a run starting waits for the end.)
                self.endings.append(claimed)
                ending.append(prefix)
            elif claimed is not None:
                claimed.close()
        return ending

    def kill_server(self, prefix):
        """Ends the prefix's Wine processes, all of them this run's to end, and
        waits for them: the server is asked to end (it saves the registry); one
        that cannot (stopped) or does not end within a moment (a hung one) is
        killed."""
        self.supervisor.end_processes(
            lambda pid, sid, table: self.supervisor.wine_process_of(table, pid, [prefix]),
            asked=lambda pid, table: table.name(pid).startswith("wineserver") and not table.stopped(pid))
        self.supervisor.wait_for_ended()


