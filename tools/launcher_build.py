"""The build: the check of the packages, the build folder, its configuration
and the build itself (tools/build, and tools/run before the program).

Rules:
- The check of the packages (tools/setup) runs in the launcher's process
  group (sudo may ask for a password at the terminal); its failure is said as
  setup's, what it said standing above.
- The build folder is the checkout's build/, or, for a checkout this user
  cannot write (a read-only one), a folder of its own in the cache named
  after the checkout's place, said once: nothing is written in the checkout.
- One build at a time in a folder: the build lock, inherited by the
  configuration's and the build's processes, lives while any of them does (a
  launcher killed, its build goes on and the next waits for it).
- The configuration is whole once build.ninja is there (CMake writes it
  last); one cut short, or made for the checkout at another place (moved
  since), is made again from nothing, the rest of the folder kept.
"""
import contextlib
import os
import shutil

from launcher_processes import Failed, FileLock, Step
from launcher_words import said, words

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def check_packages(supervisor, who, word=None):
    """tools/setup (installs what is missing, with sudo, which may ask at the
    terminal: in the launcher's process group), said as word (None: as the
    caller's step); who: the command whose words these are."""
    with said(word) if word else contextlib.nullcontext():
        status = Step(supervisor, "setup", [os.path.join(ROOT, "tools", "setup")], own_session=False,
                      stdin=None).run()
    if status:
        words.say(f"{who}: tools/setup, which checks the packages and installs those missing, failed (status "
                  f"{status}); what it said is above")
        raise Failed(status)


class _Folder:
    """Where the checkout builds, decided (and said) once."""
    path = None


def build_folder():
    """Where the checkout builds (the module's rules)."""
    if _Folder.path is None:
        own = os.path.join(ROOT, "build")
        if os.access(own if os.path.isdir(own) else ROOT, os.W_OK):
            _Folder.path = own
        else:
            import hashlib
            cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
            name = f"{os.path.basename(ROOT)}-{hashlib.sha256(os.fsencode(ROOT)).hexdigest()[:12]}"
            _Folder.path = os.path.join(cache, "qv420", "checkouts", name)
            words.say(f"build: {own} cannot be written, so the checkout builds and runs in {_Folder.path}")
    return _Folder.path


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


def build(supervisor, arguments, who="build"):
    """Configures the build folder once and builds it, one build at a time; returns cmake's status."""
    check_packages(supervisor, who, f"{who}: checking that the packages the build needs are installed (tools/setup)")
    folder = build_folder()
    os.makedirs(folder, exist_ok=True)
    lock = FileLock(os.path.join(folder, ".build.lock"))
    lock.take(f"build: waiting for another build in {folder} to finish (or what is left of one whose launcher was "
              "killed); press Ctrl+C to stop")
    # (The lock's descriptor, passed to what builds: see the module's rules.)
    builders = (lock.fd,)
    try:
        with said(f"build: bringing {folder} up to date (a first build takes some minutes)"):
            moved_from = configured_elsewhere(folder)
            if moved_from:
                words.say(f"build: {folder} was configured for the checkout at {moved_from}; configuring it again "
                          f"for {ROOT} (its Wine prefixes kept)")
                os.remove(os.path.join(folder, "build.ninja"))
            if not os.path.isfile(os.path.join(folder, "build.ninja")):
                with contextlib.suppress(FileNotFoundError):
                    os.remove(os.path.join(folder, "CMakeCache.txt"))
                shutil.rmtree(os.path.join(folder, "CMakeFiles"), ignore_errors=True)
                status = Step(supervisor, "configure", ["cmake", "-S", ROOT, "-B", folder, "-G", "Ninja"],
                              pass_fds=builders).run()
                if status:
                    words.say(f"build: configuring {folder} failed (cmake ended with status {status})")
                    return status
            status = Step(supervisor, "build", ["cmake", "--build", folder, *arguments], pass_fds=builders).run()
            if status:
                words.say(f"build: the build in {folder} failed (cmake ended with status {status})")
            return status
    finally:
        lock.close()
