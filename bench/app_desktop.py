"""The desktop application's idle cost, side by side with a bare WebKitGTK program.

Run by bench/app_desktop.sh inside a private virtual display and D-Bus session (with an
unlocked gnome-keyring); see bench/README.md. Prints, for the application and for
build/bench/bench/bare_webkit (three related views, one shown):

  start-up   start to window mapped, to first paint ("drawn") and to the first screen
             complete ("text": its text and controls in place, the pixels already those
             of the settled screen), read from the X server by window_probe
  idle       CPU (% of one core, averaged over the window) and PSS of every process of
             the program: the welcome screen, each dashboard page with protection off
             and on, and the dashboard hidden
  session    PSS while a script uses the dashboard (pages cycled, Settings opened and
             closed, a chat message sent, protection on) for the given minutes

CPU counts user and system time of the program and every process below it, including
children that ended during the window (the clipboard and capture tools), from
/proc/PID/stat. PSS is Pss of /proc/PID/smaps_rollup, summed over the same processes.
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

APP_TITLE = "NORVA Cybersecurity Agent"
BARE_TITLE = "Bare WebKitGTK"
BUS_NAME = "io.norva.sentrel"
MENU_PATH = "/org/ayatana/NotificationItem/norva_sentrel/Menu"
TICKS = os.sysconf("SC_CLK_TCK")

# Where the dashboard's controls are, in window coordinates of the 1400 x 900 main window
# (the sidebar's navigation items, the Home page's "Turn on" button).
NAV = {"home": (90, 229), "threats": (90, 269), "chat": (90, 309), "network": (90, 349),
       "supply": (90, 389)}
NEW_CHAT = (90, 103)
TURN_ON = (630, 233)
PAGES = ["home", "threats", "chat", "network", "supply"]


class BenchError(Exception):
    pass


def now_ms():
    return int(time.time() * 1000)


def log(text):
    print(text, file=sys.stderr, flush=True)


# ---------------------------------------------------------------------------------------
# Processes: the program and everything below it

def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def tree(root):
    """The root and every live process below it."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            parent = parent_of(int(entry))
            if parent is not None:
                parents[int(entry)] = parent
    found = [root]
    frontier = [root]
    while frontier:
        frontier = [pid for pid, parent in parents.items() if parent in frontier]
        found += frontier
    return [pid for pid in found if os.path.exists(f"/proc/{pid}")]


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def cpu_ticks(pid):
    """utime + stime of the process and of its children that it has reaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return sum(int(fields[i]) for i in (11, 12, 13, 14))
    except (OSError, IndexError, ValueError):
        return None


def rollup_kb(pid):
    """PSS, USS (private clean + dirty) and anonymous memory of one process, in kB."""
    pss = uss = anon = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                field, _, rest = line.partition(":")
                if field == "Pss":
                    pss = int(rest.split()[0])
                elif field in ("Private_Clean", "Private_Dirty"):
                    uss += int(rest.split()[0])
                elif field == "Anonymous":
                    anon += int(rest.split()[0])
    except (OSError, ValueError, IndexError):
        pass
    return pss, uss, anon


def memory(root):
    """PSS in kB in total and per process name (summed when a name repeats), and the
    total USS and anonymous memory. PSS shares a library's pages among every process on
    the machine that maps them, so it moves with what else runs, and so does USS (a page
    shared with another program's process becomes this one's own when that ends); the
    anonymous memory (heaps, JS, caches) does not, which makes it the figure to follow
    when other programs start and end during a long session."""
    per_name = {}
    uss_total = anon_total = 0
    for pid in tree(root):
        pss, uss, anon = rollup_kb(pid)
        per_name[name_of(pid)] = per_name.get(name_of(pid), 0) + pss
        uss_total += uss
        anon_total += anon
    return sum(per_name.values()), per_name, uss_total, anon_total


def cpu_percent(root, seconds):
    """CPU of the program's processes over the next `seconds`, in % of one core."""
    before = {pid: cpu_ticks(pid) for pid in tree(root)}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    used = 0
    for pid in tree(root):
        ticks = cpu_ticks(pid)
        if ticks is None:
            continue
        used += ticks - (before.get(pid) or 0)
    return 100.0 * used / TICKS / elapsed


# ---------------------------------------------------------------------------------------
# The X server: windows, pixels, input

class Probe:
    def __init__(self, tools):
        self.path = os.path.join(tools, "window_probe")

    def find_async(self, title, timeout_ms=60000):
        return subprocess.Popen([self.path, "find", title, str(timeout_ms)],
                                stdout=subprocess.PIPE, text=True)

    def paint(self, window, start, quiet_ms=3000, limit_ms=40000):
        out = subprocess.run([self.path, "paint", str(window), str(start), str(quiet_ms),
                              str(limit_ms)], capture_output=True, text=True, check=True).stdout
        drawn, complete, settled, frames = (int(v) for v in out.split())
        return drawn, complete, settled, frames

    def settle(self, window, quiet_ms=1500, timeout_ms=15000, changed=False):
        command = [self.path, "settle", str(window), str(quiet_ms), str(timeout_ms)]
        if changed:
            command.append("changed")
        return subprocess.run(command, capture_output=True, text=True).stdout.strip() == "settled"

    def shot(self, window, path):
        ppm = path + ".ppm"
        if subprocess.run([self.path, "shot", str(window), ppm]).returncode != 0:
            return  # not viewable (hidden)
        if shutil.which("convert"):
            subprocess.run(["convert", ppm, path + ".png"], check=False)
            os.unlink(ppm)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True)


def click(window, point):
    xdotool("mousemove", "--window", window, point[0], point[1])
    xdotool("click", "1")


def key(window, *keys):
    xdotool("windowfocus", "--sync", window)
    xdotool("key", "--clearmodifiers", *keys)


def tray_click(label):
    layout = subprocess.run(
        ["gdbus", "call", "--session", "--dest", BUS_NAME, "--object-path", MENU_PATH,
         "--method", "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []"],
        capture_output=True, text=True, check=True).stdout
    for child in re.finditer(r"\((\d+), \{([^}]*)\}, @av \[\]\)", layout):
        if f"'label': <'{label}'>" in child.group(2):
            subprocess.run(
                ["gdbus", "call", "--session", "--dest", BUS_NAME, "--object-path", MENU_PATH,
                 "--method", "com.canonical.dbusmenu.Event", "--", child.group(1), "clicked",
                 "<0>", "0"], capture_output=True, check=True)
            return
    raise BenchError(f"no tray item {label!r}")


# ---------------------------------------------------------------------------------------
# One running program

class Program:
    """A started program with its own HOME and XDG folders."""

    def __init__(self, command, title, probe, seed=None):
        self.scratch = tempfile.mkdtemp(prefix="sentrel-bench-")
        env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"),
                          ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache")):
            env[name] = os.path.join(self.scratch, sub)
            os.makedirs(env[name])
        if seed:
            seed(env)
        self.probe = probe
        finder = probe.find_async(title)
        self.start = now_ms()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(self.scratch, "log"), "w"),
                                        start_new_session=True)
        out, _ = finder.communicate()
        if finder.returncode != 0:
            self.stop()
            raise BenchError(f"{title}: no window appeared")
        window, seen = out.split()
        self.window = int(window)
        self.mapped_ms = int(seen) - self.start

    @property
    def pid(self):
        return self.process.pid

    def stop(self):
        pids = tree(self.pid)
        for pid in pids:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        deadline = time.monotonic() + 10
        while any(os.path.exists(f"/proc/{pid}") for pid in pids) and time.monotonic() < deadline:
            time.sleep(0.05)
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.scratch, ignore_errors=True)


def seed_dashboard(tools):
    """A returning user's pages: the next start opens on the dashboard."""
    def seed(env):
        storage = os.path.join(env["XDG_DATA_HOME"], "io.norva.sentrel", "webkit")
        subprocess.run([os.path.join(tools, "seed_page_flags"), storage], env=env, check=True,
                       capture_output=True)
    return seed


# ---------------------------------------------------------------------------------------
# The measurements

def startup_runs(args, probe):
    rows = {"app": [], "bare": []}
    for run in range(args.runs):
        for label in ("bare", "app"):
            command = [args.bare] if label == "bare" else [args.app]
            title = BARE_TITLE if label == "bare" else APP_TITLE
            program = Program(command, title, probe)
            try:
                drawn, complete, settled, _ = probe.paint(program.window, program.start)
                time.sleep(args.settle)
                total, _, _, _ = memory(program.pid)
                rows[label].append((program.mapped_ms, drawn, complete, total))
                log(f"start-up run {run + 1} {label}: mapped {program.mapped_ms} ms, drawn "
                    f"{drawn} ms, text {complete} ms (settled {settled} ms), PSS {total // 1024} MB")
            finally:
                program.stop()
    return rows


def measure_screen(args, program, name, results):
    time.sleep(args.settle)
    cpu = cpu_percent(program.pid, args.cpu_seconds)
    total, per_name, uss, _ = memory(program.pid)
    results.append((name, cpu, total, per_name, uss))
    log(f"  {name}: CPU {cpu:.2f} %, PSS {total // 1024} MB, USS {uss // 1024} MB "
        + ", ".join(f"{n} {kb // 1024}" for n, kb in sorted(per_name.items())))
    if args.shots:
        program.probe.shot(program.window, os.path.join(args.shots, name))


def navigate(program, page):
    click(program.window, NAV[page])
    program.probe.settle(program.window, 800, 6000, changed=True)


def idle_first_screen(args, probe, command, title, name, results):
    """Starts a program, reads its first screen once it is still, and stops it."""
    program = Program(command, title, probe)
    try:
        probe.settle(program.window, 2000, 30000)
        measure_screen(args, program, name, results)
    finally:
        program.stop()


def idle_screens(args, probe):
    results = []
    log("idle: bare WebKitGTK program")
    idle_first_screen(args, probe, [args.bare], BARE_TITLE, "bare", results)
    log("idle: welcome screen (first start)")
    idle_first_screen(args, probe, [args.app], APP_TITLE, "welcome", results)

    log("idle: dashboard")
    app = Program([args.app], APP_TITLE, probe, seed=seed_dashboard(args.tools))
    try:
        probe.settle(app.window, 2000, 30000)
        for protection in ("off", "on"):
            if protection == "on":
                navigate(app, "home")
                click(app.window, TURN_ON)
                probe.settle(app.window, 1500, 10000, changed=True)
            for page in PAGES:
                navigate(app, page)
                measure_screen(args, app, f"{page} ({protection})", results)
            navigate(app, "home")
            xdotool("windowunmap", "--sync", app.window)
            measure_screen(args, app, f"hidden ({protection})", results)
            xdotool("windowmap", "--sync", app.window)
            probe.settle(app.window, 1500, 10000)
    finally:
        app.stop()
    return results


def use_session(args, probe):
    """PSS while the dashboard is used for args.session_minutes."""
    app = Program([args.app], APP_TITLE, probe, seed=seed_dashboard(args.tools))
    samples = []
    try:
        probe.settle(app.window, 2000, 30000)
        navigate(app, "home")
        click(app.window, TURN_ON)
        probe.settle(app.window, 1500, 10000, changed=True)
        time.sleep(args.settle)
        begin = time.monotonic()
        total, _, uss, anon = memory(app.pid)
        samples.append((0.0, total, uss, anon))
        log(f"session: start PSS {total // 1024} MB, USS {uss // 1024} MB, anonymous "
            f"{anon // 1024} MB")
        end = begin + args.session_minutes * 60
        next_sample = begin + 60
        round_number = 0
        while time.monotonic() < end:
            round_number += 1
            for page in PAGES if "pages" in args.session_actions else []:
                navigate(app, page)
                time.sleep(1)
            if "chat" in args.session_actions:
                # A new chat shows the empty conversation with its composer focused.
                navigate(app, "chat")
                click(app.window, NEW_CHAT)
                probe.settle(app.window, 800, 6000, changed=True)
                xdotool("type", "--delay", "20", f"Is this link safe? round {round_number}")
                key(app.window, "Return")
                probe.settle(app.window, 1000, 8000, changed=True)
            if "settings" in args.session_actions:
                tray_click("Settings")
                probe.settle(app.window, 800, 6000, changed=True)
                key(app.window, "Escape")
                probe.settle(app.window, 800, 6000, changed=True)
            if not args.session_actions:
                time.sleep(5)
            if time.monotonic() >= next_sample:
                minute = (time.monotonic() - begin) / 60
                total, per_name, uss, anon = memory(app.pid)
                samples.append((minute, total, uss, anon))
                log(f"session: {minute:.1f} min, round {round_number}, PSS {total // 1024} MB, "
                    f"USS {uss // 1024} MB, anonymous {anon // 1024} MB ("
                    + ", ".join(f"{n} {kb // 1024}" for n, kb in sorted(per_name.items()) if kb)
                    + ")")
                next_sample += 60
        minute = (time.monotonic() - begin) / 60
        total, _, uss, anon = memory(app.pid)
        samples.append((minute, total, uss, anon))
    finally:
        app.stop()
    return samples


# ---------------------------------------------------------------------------------------
# Report

def mb(kb):
    return f"{kb / 1024:.0f} MB"


def spread(values, unit=""):
    if not values:
        return "-"
    return (f"{statistics.median(values):.0f}{unit} ({min(values):.0f}-{max(values):.0f})"
            if len(values) > 1 else f"{values[0]:.0f}{unit}")


def report(startup, screens, session):
    print()
    if startup:
        print("Start-up (ms from start; median (min-max) of "
              f"{len(startup['app'])} runs; PSS after settling)")
        print(f"{'':24}{'application':>26}{'bare WebKitGTK':>26}{'ratio':>8}")
        for index, label in enumerate(("to mapped", "to drawn", "to text and controls")):
            app = [row[index] for row in startup["app"]]
            bare = [row[index] for row in startup["bare"]]
            ratio = statistics.median(app) / statistics.median(bare)
            print(f"{label:24}{spread(app, ' ms'):>26}{spread(bare, ' ms'):>26}{ratio:>8.2f}")
        app = [row[3] / 1024 for row in startup["app"]]
        bare = [row[3] / 1024 for row in startup["bare"]]
        ratio = statistics.median(app) / statistics.median(bare)
        print(f"{'PSS, first screen':24}{spread(app, ' MB'):>26}{spread(bare, ' MB'):>26}"
              f"{ratio:>8.2f}")
        print()
    if screens:
        bare = next((row for row in screens if row[0] == "bare"), None)
        print("Idle (CPU: % of one core over the window; PSS and USS of all processes)")
        print(f"{'screen':18}{'CPU':>9}{'PSS':>9}{'x bare':>8}{'USS':>9}{'x bare':>8}"
              "   PSS per process (MB)")
        for name, cpu, total, per_name, uss in screens:
            ratio = f"{total / bare[2]:.2f}" if bare else "-"
            uss_ratio = f"{uss / bare[4]:.2f}" if bare else "-"
            processes = ", ".join(f"{n} {kb / 1024:.0f}" for n, kb in sorted(per_name.items())
                                  if kb)
            print(f"{name:18}{cpu:>8.2f}%{mb(total):>9}{ratio:>8}{mb(uss):>9}{uss_ratio:>8}"
                  f"   {processes}")
        print()
    if session:
        first, first_uss, first_anon = session[0][1:]
        print("Use session (PSS, USS and anonymous memory of all processes, change from the "
              "start)")
        for minute, total, uss, anon in session:
            print(f"  {minute:5.1f} min  PSS {mb(total):>8} {100.0 * (total - first) / first:+6.1f} %"
                  f"   USS {mb(uss):>8} {100.0 * (uss - first_uss) / first_uss:+6.1f} %"
                  f"   anonymous {mb(anon):>8} {100.0 * (anon - first_anon) / first_anon:+6.1f} %")
        print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--tools", required=True, help="folder of bare_webkit, window_probe, ...")
    parser.add_argument("--runs", type=int, default=5, help="start-up runs of each program")
    parser.add_argument("--cpu-seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=15,
                        help="seconds before each reading (motion started by the change plays out)")
    parser.add_argument("--session-minutes", type=float, default=0)
    parser.add_argument("--session-actions", default="pages,chat,settings",
                        help="what each round of the session does (comma-separated): pages "
                             "(visit each page), chat (a new chat with one message), settings "
                             "(open and close the Settings dialog); empty: nothing")
    parser.add_argument("--skip", default="", help="comma-separated: startup, idle")
    parser.add_argument("--shots", default="", help="folder for a screenshot of every screen")
    args = parser.parse_args()
    args.bare = os.path.join(args.tools, "bare_webkit")
    args.session_actions = set(filter(None, args.session_actions.split(",")))
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    skip = set(filter(None, args.skip.split(",")))
    probe = Probe(args.tools)
    startup = startup_runs(args, probe) if "startup" not in skip and args.runs > 0 else None
    screens = idle_screens(args, probe) if "idle" not in skip else None
    session = use_session(args, probe) if args.session_minutes > 0 else None
    report(startup, screens, session)


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        log(f"app_desktop: {error}")
        sys.exit(1)
