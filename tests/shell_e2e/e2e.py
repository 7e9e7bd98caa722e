#!/usr/bin/env python3
"""End-to-end tests of the desktop application.

Each scenario starts the test build of the real executable (the real back end and Linux
shell, with test pages in place of the real ones and the HTTP client that can be pointed
at the fake service) inside the private session of run_session.sh, drives it from
outside (xdotool, the session bus, gio open) and reads what happened: X11 window
properties, the fake service's log, the exit status, standard error, and the reports of
the test pages. The pages report through the bridge itself: "sentrel_chat_send" stores
the user's message in the application's database, where this script reads them.

    e2e.py BIN_DIR SCENARIO
"""
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

BIN = sys.argv[1]
APP = os.path.join(BIN, "norva_sentrel_e2e")
FAKE_SERVICE = os.path.join(BIN, "shell_e2e_fake_service")
X11_TOOL = os.path.join(BIN, "shell_e2e_x11")
KEYCHAIN_TOOL = os.path.join(BIN, "shell_e2e_keychain")
SILENT_SECRET_SERVICE = os.path.join(BIN, "unanswering_secret_service")
DATA_DIR = os.path.join(os.environ["XDG_DATA_HOME"], "io.norva.sentrel")
MENU_PATH = "/org/ayatana/NotificationItem/norva_sentrel/Menu"
BUS_NAME = "io.norva.sentrel"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=30.0, interval=0.1):
    """Polls probe() until it answers something truthy; fails with `what` on time-out."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def run(*command, check_status=True):
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    if check_status and result.returncode != 0:
        raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")
    return result.stdout


# ---------------------------------------------------------------------------------------
# The desktop around the application: a fake browser for http(s) links and the
# application as the handler of norva-sentrel:// links.

def install_desktop_entries():
    applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    browser_log = os.path.join(os.environ["HOME"], "browser.log")
    browser = os.path.join(os.environ["HOME"], "e2e-browser.sh")
    with open(browser, "w") as script:
        script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> {browser_log}\n')
    os.chmod(browser, 0o755)
    with open(os.path.join(applications, "e2e-browser.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=E2E browser\n"
                    f"Exec={browser} %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    with open(os.path.join(BIN, "norva_sentrel_e2e.desktop")) as source:
        app_entry = source.read()
    with open(os.path.join(applications, "norva-sentrel.desktop"), "w") as entry:
        entry.write(app_entry)
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as mimeapps:
        mimeapps.write("[Default Applications]\n"
                       "x-scheme-handler/http=e2e-browser.desktop\n"
                       "x-scheme-handler/https=e2e-browser.desktop\n"
                       "x-scheme-handler/norva-sentrel=norva-sentrel.desktop\n")
    return browser_log


# ---------------------------------------------------------------------------------------
# The fake service in a process of its own.

class FakeService:
    def __init__(self, script):
        self.directory = tempfile.mkdtemp()
        script_path = os.path.join(self.directory, "script.json")
        self.log_path = os.path.join(self.directory, "requests.jsonl")
        with open(script_path, "w") as out:
            json.dump(script, out)
        self.process = subprocess.Popen([FAKE_SERVICE, script_path, self.log_path],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().rstrip("\n")
        self.environment = dict(item.split("=", 1) for item in line.split("\t"))

    def requests(self):
        """Stops the service and answers what it received."""
        self.process.stdin.close()
        self.process.wait(timeout=30)
        with open(self.log_path) as log:
            return [json.loads(line) for line in log if line.strip()]


# ---------------------------------------------------------------------------------------
# The application.

STARTED = []


class App:
    def __init__(self, arguments=(), environment=None, executable=APP):
        STARTED.append(self)
        self.out_path = os.path.join(os.environ["HOME"], f"app-{time.monotonic_ns()}.out")
        self.err_path = self.out_path + ".err"
        env = dict(os.environ)
        env.update(environment or {})
        self.process = subprocess.Popen([executable, *arguments], env=env, cwd=os.environ["HOME"],
                                        stdout=open(self.out_path, "w"),
                                        stderr=open(self.err_path, "w"))

    def stderr(self):
        with open(self.err_path) as err:
            return err.read()

    def alive(self):
        return self.process.poll() is None

    def diagnosis(self):
        """What the application was doing when a test gave up on it: each thread's state
        and kernel wait, and whether its main loop still answers the session bus."""
        lines = []
        task = f"/proc/{self.process.pid}/task"
        for tid in sorted(os.listdir(task) if os.path.isdir(task) else [], key=int):
            try:
                with open(f"{task}/{tid}/stat") as stat:
                    raw = stat.read()
                with open(f"{task}/{tid}/wchan") as wchan:
                    waiting = wchan.read().strip()
            except OSError:
                continue
            name = raw[raw.index("(") + 1:raw.rindex(")")]
            lines.append(f"thread {tid} {name}: {raw.rsplit(')', 1)[1].split()[0]} {waiting}")
        answer = subprocess.run(["gdbus", "call", "--session", "--timeout", "5", "--dest", BUS_NAME,
                                 "--object-path", MENU_PATH, "--method",
                                 "com.canonical.dbusmenu.GetLayout", "--", "0", "0", "@as []"],
                                capture_output=True, text=True, timeout=30)
        lines.append("main loop answers the bus: " + ("yes" if answer.returncode == 0
                                                        else answer.stderr.strip()))
        return "\n".join(lines)

    def wait_exit(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.alive():
            self.process.kill()
            self.process.wait(timeout=10)

    # --- what the test pages reported

    def reports(self):
        database = os.path.join(DATA_DIR, "sentrel.sqlite3")
        if not os.path.exists(database):
            return []
        try:
            connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True, timeout=5)
            rows = connection.execute(
                "SELECT content FROM chat_messages WHERE role = 'user' ORDER BY ts").fetchall()
            connection.close()
        except sqlite3.Error:
            return []
        return [json.loads(content[4:]) for (content,) in rows if content.startswith("E2E ")]

    def report(self, label, kind, where=lambda data: True, timeout=30.0):
        def find():
            for entry in self.reports():
                if entry["label"] == label and entry["kind"] == kind and where(entry["data"]):
                    return [entry["data"]]  # truthy even for an empty report
            return None
        return wait_for(f"a '{kind}' report from {label}", find, timeout)[0]

    def event(self, label, name, timeout=30.0):
        return self.report(label, "event", lambda data: data["name"] == name, timeout)["payload"]


def web_process_environment(app):
    """The environment the application's web process was started with."""
    def find():
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{entry}/comm") as comm:
                    name = comm.read().strip()
            except (OSError, IndexError):
                continue
            if int(fields[1]) == app.process.pid and name.startswith("WebKitWebProces"):
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    pairs = environ.read().split(b"\0")
                return dict(pair.decode(errors="replace").partition("=")[::2] for pair in pairs
                            if pair)
        return None
    return wait_for("the application's web process", find, timeout=30)


# ---------------------------------------------------------------------------------------
# X11 windows of the application, found by their role (the window label).

def app_windows():
    # A window may vanish while the tree is listed; what was listed still counts.
    tree = run("xwininfo", "-root", "-tree", check_status=False)
    windows = {}
    for match in re.finditer(r"^\s*(0x[0-9a-f]+) .*\(\"norva-sentrel\" ", tree, re.MULTILINE):
        window = match.group(1)
        role = run("xprop", "-id", window, "WM_WINDOW_ROLE", check_status=False)
        found = re.search(r'= "([^"]*)"', role)
        if found:
            windows[found.group(1)] = window
    return windows


def window_info(window):
    info = run("xwininfo", "-id", window, check_status=False)
    props = run("xprop", "-id", window, check_status=False)
    if "Map State" not in info:
        return {"mapped": False, "x": 0, "y": 0, "width": 0, "height": 0, "title": None,
                "above": False, "skip_taskbar": False, "min": None, "max": None,
                "undecorated": False}
    # xprop writes an empty title without quotes
    title = re.search(r'^_NET_WM_NAME\(UTF8_STRING\) = "?(.*?)"?$', props, re.MULTILINE)
    return {
        "mapped": "Map State: IsViewable" in info,
        "x": int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1)),
        "y": int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1)),
        "width": int(re.search(r"Width:\s+(\d+)", info).group(1)),
        "height": int(re.search(r"Height:\s+(\d+)", info).group(1)),
        "title": title.group(1) if title else None,
        "above": "_NET_WM_STATE_ABOVE" in props,
        "skip_taskbar": "_NET_WM_STATE_SKIP_TASKBAR" in props,
        "min": re.search(r"program specified minimum size: (\d+) by (\d+)", props),
        "max": re.search(r"program specified maximum size: (\d+) by (\d+)", props),
        "undecorated": "_MOTIF_WM_HINTS" in props,
    }


def mapped_window(label, timeout=30.0):
    def probe():
        window = app_windows().get(label)
        return window if window and window_info(window)["mapped"] else None
    return wait_for(f"the {label} window on screen", probe, timeout)


def unmapped(label):
    window = app_windows().get(label)
    return window is None or not window_info(window)["mapped"]


# ---------------------------------------------------------------------------------------
# The tray menu over the session bus (com.canonical.dbusmenu).

def tray_items():
    layout = run("gdbus", "call", "--session", "--dest", BUS_NAME, "--object-path", MENU_PATH,
                 "--method", "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []")
    items = []
    for child in re.finditer(r"\((\d+), \{([^}]*)\}, @av \[\]\)", layout):
        properties = child.group(2)
        label = re.search(r"'label': <'((?:[^'\\]|\\.)*)'>", properties)
        kind = re.search(r"'type': <'([^']*)'>", properties)
        text = "-" if kind and kind.group(1) == "separator" else (label.group(1) if label else "")
        items.append((int(child.group(1)), text))
    return items


def click_tray(text, ends_the_application=False):
    for item_id, label in wait_for("the tray menu", tray_items):
        if label == text:
            # Quit ends the process before the bus call is answered.
            run("gdbus", "call", "--session", "--dest", BUS_NAME, "--object-path", MENU_PATH,
                "--method", "com.canonical.dbusmenu.Event", "--", str(item_id), "clicked", "<0>", "0",
                check_status=not ends_the_application)
            return
    raise Failure(f"no tray item {text!r}")


# ---------------------------------------------------------------------------------------
# Scenarios

def scenario_windows():
    install_desktop_entries()
    app = App()
    try:
        main = mapped_window("main")
        info = window_info(main)
        check(info["title"] == "NORVA Cybersecurity Agent", f"main title {info['title']!r}")
        check((info["width"], info["height"]) == (1400, 900), f"main size {info}")
        check(info["min"] and info["min"].groups() == ("1000", "700"), "main minimum size")
        check(not info["above"] and not info["skip_taskbar"], "main is an ordinary window")
        # The web process paints in software into large short-lived buffers; it must start
        # with fixed malloc thresholds so that their memory goes back when they are freed.
        # (glibc cuts the variable after its first entry while reading it, in place, so
        # /proc shows only that one.)
        tunables = web_process_environment(app).get("GLIBC_TUNABLES", "")
        check("glibc.malloc.mmap_threshold=" in tunables, f"web process tunables {tunables!r}")
        # overlay and quickask exist but stay hidden until the back end shows them
        app.report("overlay", "inline")
        app.report("quickask", "checks")
        check(unmapped("overlay") and unmapped("quickask"), "hidden windows on screen at start")

        run("xdotool", "key", "ctrl+shift+space")
        info = window_info(mapped_window("quickask", timeout=10))
        check(info["title"] == "NORVA Quick Ask", f"quickask title {info['title']!r}")
        check((info["width"], info["height"]) == (680, 420), f"quickask size {info}")
        check(info["above"] and info["skip_taskbar"] and info["undecorated"], f"quickask {info}")
        check(info["min"] and info["max"] and info["min"].groups() == info["max"].groups(),
              "quickask is not resizable")
        # centred on the 1920 x 1080 screen
        check(abs(info["x"] - (1920 - 680) // 2) <= 1 and abs(info["y"] - (1080 - 420) // 2) <= 1,
              f"quickask not centred: {info}")
        run("xdotool", "key", "ctrl+shift+space")
        wait_for("quickask hidden again", lambda: unmapped("quickask"), timeout=10)

        # A link without a token makes the back end emit an auth error; the overlay test
        # page shows its own window when it receives it.
        run("gio", "open", "norva-sentrel://auth?name=nobody")
        app.report("overlay", "shown")
        info = window_info(mapped_window("overlay", timeout=10))
        check(info["title"] == "", f"overlay title {info['title']!r}")
        check((info["x"], info["y"]) == (420, 8), f"overlay position {info}")
        # Shown, the overlay grows to its greatest height so the verdict reads in full.
        check((info["width"], info["height"]) == (600, 300), f"overlay size {info}")
        check(info["above"] and info["skip_taskbar"] and info["undecorated"], f"overlay {info}")
        check(info["max"] and info["max"].group(2) == "300", "overlay maximum height")
        check(info["min"] and info["min"].groups() == ("400", "50"), "overlay minimum size")
        # Made lower and closed, it grows again when it is next shown.
        overlay = mapped_window("overlay")
        run("xdotool", "windowsize", overlay, "600", "60")
        wait_for("the overlay made lower", lambda: window_info(overlay)["height"] == 60, timeout=10)
        run(X11_TOOL, "close", overlay)
        wait_for("the overlay hidden", lambda: unmapped("overlay"), timeout=10)
        run("gio", "open", "norva-sentrel://auth?name=nobody")
        wait_for("the overlay shown at its greatest height",
                 lambda: window_info(mapped_window("overlay"))["height"] == 300, timeout=10)
    finally:
        app.stop()


def scenario_bridge():
    browser_log = install_desktop_entries()
    app = App()
    try:
        main = app.report("main", "checks")
        check(main["status"]["ok"]["active"] is False, f"status {main['status']}")
        check(main["badKind"] == {"error": "unknown permission kind 'bogus'"}, f"{main['badKind']}")
        check(main["unknown"] == {"error": "command sentrel_nope not found"}, f"{main['unknown']}")
        check(main["getAuth"]["ok"] == {"signed_in": False, "email": "", "name": ""},
              f"main get_auth {main['getAuth']}")
        check(main["openUrl"] == {"ok": None}, f"main openUrl {main['openUrl']}")
        check(main["foreign"] == "error" and any(v.startswith("script-src") for v in main["violations"]),
              f"foreign script not blocked by the policy: {main}")
        wait_for("the browser to open the page's link",
                 lambda: os.path.exists(browser_log) and "https://norva.example/e2e" in open(browser_log).read())

        quick = app.report("quickask", "checks")
        check(quick["status"]["ok"]["active"] is False, f"quickask status {quick['status']}")
        check(quick["getAuth"] == {"error": "command not permitted from window 'quickask'"},
              f"quickask get_auth {quick['getAuth']}")
        check(quick["openUrl"] == {"error": "not allowed"}, f"quickask openUrl {quick['openUrl']}")

        # Every window receives the events that the reports themselves cause.
        for label in ("main", "quickask"):
            delta = app.event(label, "sentrel:chat-delta")
            check(delta["delta"].startswith("You're not connected yet."), f"{label} delta {delta}")
        app.report("overlay", "inline")
    finally:
        app.stop()


def startup_error_dialog():
    """The error dialog of a failed start, found by its role."""
    listed = run("xdotool", "search", "--onlyvisible", "--name", "^NORVA Cybersecurity Agent$",
                 check_status=False).split()
    for window in listed:
        if 'WM_WINDOW_ROLE(STRING) = "startup-error"' in run("xprop", "-id", window, check_status=False):
            return window
    return None


def check_failed_start(app, status, line):
    """A failed start says why on standard error and, on the display, in an error dialog
    that stays until the user closes it; then the process ends with the status."""
    dialog = wait_for("the start-up error dialog", startup_error_dialog)
    check(app.alive(), "the process ended under its error dialog")
    err = app.stderr()
    check(line in err, f"standard error {err!r}")
    run(X11_TOOL, "close", dialog)
    check(app.wait_exit() == status, f"exit status {app.process.returncode}")


def scenario_startup_failure():
    os.makedirs(os.path.join(DATA_DIR, "sentrel.sqlite3"))
    app = App()
    # SQLite cannot open a folder as its database file.
    check_failed_start(app, 101, "failed to open sentrel alert store: open db: unable to open database file\n")
    check("main" not in app_windows(), "a window was created")

    # Without a display there is nothing to show: the message and the status only.
    app = App(environment={"DISPLAY": ""})
    status = app.wait_exit()
    err = app.stderr()
    check(status == 101, f"exit status {status}, standard error {err!r}")
    check("failed to open sentrel alert store: open db: unable to open database file\n" in err,
          f"standard error {err!r}")


def scenario_setup_failure():
    """A set-up step that cannot build the tray ends start-up with its reason."""
    # The tray icon is written into this folder; a file in its place makes that fail.
    with open(os.path.join(os.environ["XDG_RUNTIME_DIR"], "norva-sentrel"), "w") as blocker:
        blocker.write("not a folder")
    app = App()
    check_failed_start(app, 1, "Failed to setup app: tray icon: ")


ALERTS_TABLE = """CREATE TABLE IF NOT EXISTS alerts (id TEXT PRIMARY KEY, ts INTEGER NOT NULL,
    verdict TEXT NOT NULL, confidence REAL NOT NULL, category TEXT NOT NULL,
    summary TEXT NOT NULL, recommended_action TEXT NOT NULL, evidence TEXT NOT NULL,
    intervene INTEGER NOT NULL, source TEXT NOT NULL, engine TEXT NOT NULL,
    model TEXT NOT NULL, acted TEXT NOT NULL, hash_prev TEXT NOT NULL,
    hash_this TEXT NOT NULL, thumb TEXT)"""


def write_legacy_sign_in():
    os.makedirs(DATA_DIR, exist_ok=True)
    with open(os.path.join(DATA_DIR, "auth.json"), "w") as legacy:
        json.dump({"token": "legacy-token", "email": "old@norva.example", "name": "Old"}, legacy)


def keychain_item(account):
    return run(KEYCHAIN_TOOL, account)


def scenario_startup_state():
    """A legacy sign-in file is moved and refreshed at start-up, and the first status
    counts the stored alerts."""
    install_desktop_entries()
    write_legacy_sign_in()
    connection = sqlite3.connect(os.path.join(DATA_DIR, "sentrel.sqlite3"))
    connection.execute(ALERTS_TABLE)
    for i in range(12):
        connection.execute("INSERT INTO alerts VALUES (?, ?, 'danger', 0.9, 'phishing', 's', 'a', "
                           "'[]', 1, 'auto', 'cloud', 'm', '', ?, ?, NULL)",
                           (f"alert-{i}", 1_700_000_000_000 + i, "0" * 64, "0" * 64))
    connection.commit()
    connection.close()
    service = FakeService([{"method": "POST", "path": "/api/extension/refresh", "status": 200,
                            "body": json.dumps({"token": "refreshed"})}])
    app = App(environment=service.environment)
    try:
        checks = app.report("main", "checks")
        check(checks["status"]["ok"]["alerts_count"] == 12, f"status {checks['status']}")
        check(checks["status"]["ok"]["signed_in"] is True, f"status {checks['status']}")
        check(checks["getAuth"]["ok"] == {"signed_in": True, "email": "old@norva.example",
                                          "name": "Old"}, f"get_auth {checks['getAuth']}")
        check(not os.path.exists(os.path.join(DATA_DIR, "auth.json")), "the legacy file is left")
        # The move runs beside the windows; its refreshed token ends up in the keychain.
        wait_for("the refreshed token in the keychain",
                 lambda: keychain_item("bearer-token") == "refreshed")
        # A second launch only hands its launch to this instance and ends: it touches
        # neither the keychain nor the sign-in files (the next start of the application
        # moves this one).
        write_legacy_sign_in()
        check(App().wait_exit() == 0, "a second launch failed")
        check(os.path.exists(os.path.join(DATA_DIR, "auth.json")),
              "a second launch moved the legacy sign-in")
    finally:
        app.stop()
    refreshes = [r for r in service.requests() if r["target"] == "/api/extension/refresh"]
    check(len(refreshes) == 1
          and refreshes[0]["headers"].get("Authorization") == "Bearer legacy-token",
          f"refresh requests {refreshes}")


def scenario_silent_keychain():
    """A Secret Service that never answers (a keyring waiting on its password dialog)
    costs each keychain call 5 s; the first window must not wait for any of them, the
    legacy sign-in's move and refresh included."""
    write_legacy_sign_in()
    keyring = subprocess.Popen([SILENT_SECRET_SERVICE], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)
    service = None
    try:
        check(keyring.stdout.readline().strip() == "ready", "the silent Secret Service did not start")
        service = FakeService([{"method": "POST", "path": "/api/extension/refresh", "status": 200,
                                "body": json.dumps({"token": "refreshed"})}])
        started = time.monotonic()
        app = App(environment=service.environment)
        try:
            mapped_window("main")
            shown_after = time.monotonic() - started
            print(f"main window on screen {shown_after:.2f} s after the start", file=sys.stderr)
            # Before, start-up waited out 5 s for each of five keychain calls of the move.
            check(shown_after < 12, f"the first window took {shown_after:.1f} s")
            # The pages' commands answer too: after one unanswered call the keychain
            # reads as empty at once.
            app.report("main", "checks")
        finally:
            app.stop()
    finally:
        keyring.stdin.close()
        keyring.wait(timeout=30)
        if service:
            service.requests()


def scenario_deep_link():
    install_desktop_entries()
    service = FakeService([
        {"method": "GET", "path": "/api/auth/whoami", "status": 200,
         "body": json.dumps({"email": "ann@norva.example", "name": "Ann"})},
        {"method": "POST", "path": "/api/extension/refresh", "status": 200,
         "body": json.dumps({"token": "fresh-token"})},
    ])
    app = App(environment=service.environment)
    try:
        app.report("main", "checks")
        # A second start with the link, as the browser's hand-off does, reaches this
        # running instance and ends.
        run("gio", "open", "norva-sentrel://auth?token=link%2Btoken&email=x%40y.example&name=Link+Name")
        changed = app.event("main", "sentrel:auth-changed")
        check(changed == {"signed_in": True, "email": "ann@norva.example", "name": "Ann"},
              f"auth-changed {changed}")
        check(app.alive(), "the running instance ended")
    finally:
        app.stop()
    requests = service.requests()
    whoami = [r for r in requests if r["target"] == "/api/auth/whoami"]
    refresh = [r for r in requests if r["target"] == "/api/extension/refresh"]
    check(len(whoami) == 1 and whoami[0]["headers"].get("Authorization") == "Bearer link+token",
          f"whoami requests {whoami}")
    check(len(refresh) == 1 and refresh[0]["headers"].get("Authorization") == "Bearer link+token",
          f"refresh requests {refresh}")

    # The stored account survives a restart: the keychain holds the refreshed session.
    again = App(environment=service_environment_unreachable())
    try:
        checks = again.report("main", "checks", lambda data: data["loads"] == 2)
        check(checks["getAuth"]["ok"] == {"signed_in": True, "email": "ann@norva.example",
                                          "name": "Ann"}, f"after restart {checks['getAuth']}")
    finally:
        again.stop()


def service_environment_unreachable():
    return {"SENTREL_TEST_RESOLVE": "api.norva.example:443:127.0.0.1:9"}


def scenario_launch_link():
    install_desktop_entries()
    service = FakeService([
        {"method": "GET", "path": "/api/auth/whoami", "status": 200,
         "body": json.dumps({"email": "bo@norva.example"})},
        {"method": "POST", "path": "/api/extension/refresh", "status": 500, "body": "{}"},
    ])
    app = App(arguments=["norva-sentrel://auth?token=launch-token&name=Bo+From+Link"],
              environment=service.environment)
    try:
        # The sign-in may end before the page listens for its event: wait for the state.
        auth = app.report("main", "auth", lambda data: data.get("ok", {}).get("signed_in"))
        # The service's answer has no name: the link's name is kept; the refresh failed,
        # so the link's own token is stored.
        check(auth["ok"] == {"signed_in": True, "email": "bo@norva.example", "name": "Bo From Link"},
              f"signed in as {auth}")
    finally:
        app.stop()
    # (The pages' reports are chat messages, which now go to the service too.)
    requests = [r["target"] for r in service.requests() if r["target"].startswith(("/api/auth", "/api/extension/refresh"))]
    check(requests == ["/api/auth/whoami", "/api/extension/refresh"], f"requests {requests}")


def scenario_tray():
    install_desktop_entries()
    app = App()
    try:
        app.report("main", "checks")
        items = [label for _, label in wait_for("the tray menu", tray_items)]
        check(items == ["Show Dashboard", "Is this real? (Ctrl+Shift+G)", "Settings", "-",
                        "Quit NORVA Cybersecurity Agent"], f"tray menu {items}")
        click_tray("Settings")
        check(app.report("main", "navigate") == {"page": "settings"}, "settings hook")
        check(app.alive(), "the application ended")
    finally:
        app.stop()


def close_dashboard(app):
    """Closes the dashboard as a window manager does; it is hidden, not destroyed."""
    run(X11_TOOL, "close", mapped_window("main"))
    wait_for("the dashboard hidden", lambda: unmapped("main"), timeout=30)
    check(app.alive(), "closing the dashboard ended the process")
    check("main" in app_windows(), "closing the dashboard destroyed it")


def scenario_reopen():
    """A closed dashboard comes back by every road a user takes, with its page still
    loaded, and the tray's Quit still ends the application."""
    install_desktop_entries()
    app = App()
    try:
        app.report("main", "checks")
        roads = [
            ("the tray's Show Dashboard", lambda: click_tray("Show Dashboard")),
            ("a second launch", lambda: check(App().wait_exit() == 0, "a second launch failed")),
            ("a sign-in link", lambda: run("gio", "open", "norva-sentrel://auth?name=nobody")),
            ("the tray's Settings", lambda: click_tray("Settings")),
        ]
        for road, reopen in roads:
            close_dashboard(app)
            reopen()
            mapped_window("main")
            check(app.alive(), f"{road} ended the application")
        check(app.report("main", "navigate") == {"page": "settings"}, "settings hook")
        loads = [r for r in app.reports() if r["label"] == "main" and r["kind"] == "checks"]
        check(len(loads) == 1, f"the dashboard's page was loaded again: {loads}")
        click_tray("Quit NORVA Cybersecurity Agent", ends_the_application=True)
        check(app.wait_exit() == 0, "quit did not end with status 0")
    finally:
        app.stop()


SURFACE = "FAFCFF"  # the pages' light surface colour (ui/src/styles/base.css, opaque)
# A clear point of each window's test page that no other window covers.
PROBE = {"main": (300, 800), "quickask": (300, 40), "overlay": (300, 40)}


def depth(window):
    """The window's colour depth: 32 for an ARGB visual; 0 for a window that is gone
    (a visual change replaces a window)."""
    found = re.search(r"Depth:\s+(\d+)", run("xwininfo", "-id", window, check_status=False))
    return int(found.group(1)) if found else 0


def pixel(window, x, y):
    """The colour of one pixel of the window as the screen shows it, as RRGGBB."""
    image = os.path.join(os.environ["HOME"], "window.png")
    run("import", "-silent", "-window", window, image)
    colour = run("convert", image, "-format", f"%[hex:p{{{x},{y}}}]", "info:").strip()
    return colour[:6].upper()


def shown_windows(app):
    """Shows the quick-ask panel (its shortcut) and the stop overlay (whose test page
    shows itself on a link without a token) beside the dashboard."""
    app.report("overlay", "inline")
    app.report("quickask", "checks")
    # The link raises the dashboard too: the panel comes last, so that nothing covers it
    # on a display without a window manager.
    run("gio", "open", "norva-sentrel://auth?name=nobody")
    mapped_window("overlay")
    run("xdotool", "key", "ctrl+shift+space")
    return {label: mapped_window(label) for label in ("main", "quickask", "overlay")}


def scenario_backgrounds():
    """Without a compositor every window is opaque in the pages' surface colour (an ARGB
    window shows black there); with one, the quick-ask panel and the stop overlay turn
    see-through while the dashboard, which has no window material behind it on Linux,
    stays opaque. The windows follow the compositor coming and going."""
    install_desktop_entries()
    app = App()
    compositor = None
    try:
        windows = shown_windows(app)
        for label, window in windows.items():
            check(depth(window) == 24, f"{label} has an ARGB visual without a compositor")
            # The test pages draw no background of their own: what shows is the window's.
            wait_for(f"the {label} window's surface colour",
                     lambda: pixel(window, *PROBE[label]) == SURFACE, timeout=30)

        compositor = subprocess.Popen(["xcompmgr"], stderr=subprocess.DEVNULL)
        wait_for("see-through panels under the compositor", lambda: all(
            depth(w) == 32 for label, w in app_windows().items() if label != "main"), timeout=30)
        check(depth(app_windows()["main"]) == 24, "the dashboard turned see-through")
        compositor.kill()
        compositor.wait(timeout=10)
        compositor = None
        wait_for("opaque panels again", lambda: all(
            depth(w) == 24 for w in app_windows().values()), timeout=30)
        windows = {label: mapped_window(label) for label in ("main", "quickask", "overlay")}
        for label, window in windows.items():
            wait_for(f"the {label} window's surface colour again",
                     lambda: pixel(window, *PROBE[label]) == SURFACE, timeout=30)
        check(app.alive(), "the application ended")
    finally:
        if compositor:
            compositor.kill()
        app.stop()


ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512]


def same_pixels(first, second):
    """Whether two image files hold the same pixels (ImageMagick's count of differences)."""
    result = subprocess.run(["compare", "-metric", "AE", first, second, "null:"],
                            capture_output=True, text=True, timeout=60)
    return result.returncode == 0 and result.stderr.strip() == "0"


def scenario_icons():
    """The application's icon is on every window, in the tray and in the desktop entry."""
    install_desktop_entries()
    theme = os.path.join(os.path.dirname(BIN), "share", "icons", "hicolor")
    with open(os.path.join(BIN, "norva_sentrel_e2e.desktop")) as entry:
        icon = re.search(r"^Icon=(.+)$", entry.read(), re.MULTILINE)
    check(icon and os.path.isfile(icon.group(1)), f"desktop entry icon {icon and icon.group(1)}")
    app = App()
    try:
        app.report("main", "checks")
        app.report("quickask", "checks")
        app.report("overlay", "inline")
        for label, window in app_windows().items():
            props = run("xprop", "-id", window, "_NET_WM_ICON")
            sizes = sorted({int(n) for n in re.findall(r"Icon \((\d+) x \1\)", props)})
            # GTK hands the window manager the sizes up to 128 px.
            check(sizes == [size for size in ICON_SIZES if size <= 128],
                  f"{label} window icon sizes {sizes}")
        tray_icon = os.path.join(os.environ["XDG_RUNTIME_DIR"], "norva-sentrel", "norva-sentrel-tray.png")
        wait_for("the tray icon", lambda: os.path.exists(tray_icon))
        check(same_pixels(tray_icon, os.path.join(theme, "32x32", "apps", "norva-sentrel.png")),
              "the tray does not show the application icon")
    finally:
        app.stop()


def stand_in_names():
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "macos-stand-ins")
    # pbpaste (tools/pbpaste), screencapture and sips (tools/screen_image) are compiled
    # programs, the others are scripts
    return sorted(os.listdir(source) + ["pbpaste", "screencapture", "sips"])


def scenario_installed():
    """`cmake --install` lays the program out as a desktop expects, and the installed
    program finds its side program and the stand-ins there."""
    prefix = tempfile.mkdtemp(prefix="install-", dir=os.environ["HOME"])
    build = os.path.dirname(BIN)
    run("cmake", "--install", build, "--prefix", prefix)
    # (the cache of link handlers appears where update-desktop-database is installed)
    files = sorted(os.path.relpath(os.path.join(d, f), prefix)
                   for d, _, names in os.walk(prefix) for f in names if f != "mimeinfo.cache")
    expected = (["bin/norva_sentrel", "libexec/norva-sentrel/quillfen",
                 "share/applications/norva-sentrel.desktop",
                 "share/icons/hicolor/scalable/apps/norva-sentrel.svg"]
                + [f"libexec/norva-sentrel/macos-tools/{name}" for name in stand_in_names()]
                + [f"share/icons/hicolor/{n}x{n}/apps/norva-sentrel.png" for n in ICON_SIZES])
    check(files == sorted(expected), f"installed files {files}")
    for program in ["bin/norva_sentrel", "libexec/norva-sentrel/quillfen"] + [
            f"libexec/norva-sentrel/macos-tools/{name}" for name in stand_in_names()]:
        check(os.access(os.path.join(prefix, program), os.X_OK), f"{program} is not executable")
    with open(os.path.join(prefix, "share/applications/norva-sentrel.desktop")) as entry:
        text = entry.read()
    for line in (f"Exec={prefix}/bin/norva_sentrel %u", "Icon=norva-sentrel",
                 "MimeType=x-scheme-handler/norva-sentrel;"):
        check(line in text.splitlines(), f"desktop entry lacks {line!r}: {text!r}")

    # The installed program starts.
    app = App(executable=os.path.join(prefix, "bin", "norva_sentrel"))
    try:
        mapped_window("main")
        check(app.alive(), "the installed program ended")
    finally:
        app.stop()

    # The test build of the program, installed the same way, runs the side program and
    # the stand-ins from there.
    run("cmake", "--install", build, "--prefix", prefix, "--component", "sentrel_e2e")
    install_desktop_entries()
    app = App(executable=os.path.join(prefix, "bin", "norva_sentrel_e2e"),
              environment=service_environment_unreachable())
    try:
        app.report("main", "checks")
        run("gio", "open", "norva-sentrel://auth?name=nobody")
        found = app.report("main", "side-programs", timeout=60)
        # quillfen ran (and its inventory was read); only the service is out of reach.
        check(found["scan"].get("error", "").startswith("exposure catalog unavailable: "),
              f"scan {found['scan']}")
        check(found["filevault"] in ("FileVault is On.", "FileVault is Off."),
              f"the fdesetup stand-in did not run: {found['filevault']}")
    finally:
        app.stop()


def scenario_relaunch():
    install_desktop_entries()
    service = FakeService([{"method": "GET", "path": "/api/auth/whoami", "status": 401, "body": "{}"}])
    app = App(environment=service.environment)
    try:
        first = app.report("main", "checks")
        check(first["loads"] == 1 and first["relaunched"] is None, f"first start {first}")
        pid = app.process.pid
        # An unverifiable link makes the test page ask for a relaunch.
        run("gio", "open", "norva-sentrel://auth?token=refused")
        second = app.report("main", "checks", lambda data: data["loads"] == 2, timeout=60)
        check(second["relaunched"] == "1", f"local storage lost over the relaunch: {second}")
        check(app.alive() and app.process.pid == pid, "the relaunched application is not this process")
        check(len([w for w in app_windows() if w == "main"]) == 1, "two dashboards")
    finally:
        app.stop()
        service.requests()


SCENARIOS = {name[len("scenario_"):]: function for name, function in globals().items()
             if name.startswith("scenario_")}

if __name__ == "__main__":
    name = sys.argv[2]
    try:
        SCENARIOS[name]()
    except Failure as failure:
        print(f"FAILED {name}: {failure}", file=sys.stderr)
        for app in STARTED:
            print("--- reports:", json.dumps(app.reports())[:4000], file=sys.stderr)
            print("--- standard error (last lines):", file=sys.stderr)
            print("\n".join(app.stderr().splitlines()[-30:]), file=sys.stderr)
            if app.alive():
                print("--- state:", app.diagnosis(), sep="\n", file=sys.stderr)
        sys.exit(1)
    print(f"passed {name}")
