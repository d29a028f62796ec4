#!/usr/bin/env python3
"""The main window's 都道府県 list, read through AT-SPI as a screen reader reads it: the program runs
under Xvfb on its own session bus with at-spi2-core's bus and registry, 北海道 is chosen by keys, and
the list must tell 北海道 as its text and as the selected child of its list, and not a number as its
value.

Usage: chosen_item_on_bus.py PROGRAM DATA_FOLDER
Fails, naming the Debian package, when a program or module it needs is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

NEEDED = [
    ("Xvfb", "xvfb"),
    ("xdotool", "xdotool"),
    ("dbus-run-session", "dbus-daemon"),
    ("dbus-send", "dbus-bin"),
    ("/usr/libexec/at-spi-bus-launcher", "at-spi2-core"),
    ("/usr/libexec/at-spi2-registryd", "at-spi2-core"),
]
CHOSEN = "北海道"
DEBIAN_PYTHON = "/usr/bin/python3"
# How a list announces a new choice: its name is read again with its selection.
CHANGE_OF_CHOICE = {"object:property-change:accessible-name", "object:selection-changed"}


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def check_programs():
    for program, package in NEEDED:
        found = os.access(program, os.X_OK) if program.startswith("/") else shutil.which(program)
        if not found:
            fail(f"{program} is missing: install the Debian package {package} (scripts/install-deps.sh)")
    if subprocess.run([DEBIAN_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
        fail("pyatspi is missing: install the Debian package python3-pyatspi (scripts/install-deps.sh)")


def wait_for(what, probe, seconds=15, required=True):
    from gi.repository import GLib
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        # Events from the bus are delivered while waiting.
        pause = time.monotonic() + 0.2
        while time.monotonic() < pause:
            GLib.MainContext.default().iteration(False) or time.sleep(0.02)
    if required:
        fail(f"timed out waiting for {what}")
    return None


def start_x_server(folder):
    """Xvfb on a free display, which it reports once it accepts clients."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x700x24", "-nolisten", "tcp"],
                              pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=open(folder + "/xvfb.log", "w"))
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        number = reader.readline().strip()
    if not number:
        fail("Xvfb did not start: " + open(folder + "/xvfb.log").read())
    return server, ":" + number


def turn_on_screen_reader():
    """What a screen reader does when it starts: it tells the toolkits to publish their trees."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for name in ("IsEnabled", "ScreenReaderEnabled"):
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", True))), None,
                      Gio.DBusCallFlags.NONE, 5000, None)


def program_folder(program, data, folder):
    """The program as a user installs it: the executable with data/ beside it."""
    shutil.copy(program, folder)
    os.mkdir(folder + "/data")
    for name in ("KEN_ALL.CSV", "JIGYOSYO.CSV", "about.dat"):
        if os.path.exists(os.path.join(data, name)):
            shutil.copy(os.path.join(data, name), folder + "/data")
    return os.path.join(folder, os.path.basename(program))


def find(node, matches):
    if node is None:
        return None
    if matches(node):
        return node
    for child in node:
        found = find(child, matches)
        if found:
            return found
    return None


def prefecture_list(application):
    import pyatspi

    def labelled_prefecture(node):
        if node.getRole() != pyatspi.ROLE_COMBO_BOX:
            return False
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                if any(relation.getTarget(i).name.startswith("都道府県") for i in range(relation.getNTargets())):
                    return True
        return False

    return find(application, labelled_prefecture)


def application_named(name):
    import pyatspi
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == name:
            return application
    return None


def read_list(combo):
    """What the list tells: its name, its text, its value if it has one, the selected child of its list."""
    told = {"name": combo.name, "text": None, "value": None, "selected": None}
    try:
        text = combo.queryText()
        told["text"] = text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    try:
        told["value"] = combo.queryValue().currentValue
    except NotImplementedError:
        pass
    told["selected"] = selected_item(combo.getChildAtIndex(0))
    return told


def selected_item(items):
    """The selected child of the list: through its selection or, as a table, its selected row."""
    try:
        selection = items.querySelection()
        return selection.getSelectedChild(0).name if selection.nSelectedChildren > 0 else None
    except NotImplementedError:
        pass
    table = items.queryTable()
    rows = table.getSelectedRows()
    return table.getAccessibleAt(rows[0], 0).name if rows else None


def check_list(folder, program, data):
    server, display = start_x_server(folder)
    os.environ.update(DISPLAY=display, HOME=folder, XDG_CACHE_HOME=folder + "/cache", XDG_DATA_HOME=folder + "/share",
                      XDG_CONFIG_HOME=folder + "/config", XDG_RUNTIME_DIR=folder, QT_QPA_PLATFORM="xcb")
    os.environ.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    window = None
    try:
        # Asking for the accessibility bus's address starts at-spi2-core's bus and registry.
        wait_for("the accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0)
        turn_on_screen_reader()
        heard = listen_to()
        executable = program_folder(program, data, folder)
        window = subprocess.Popen([executable], cwd=folder)
        application = wait_for("the program on the accessibility bus",
                               lambda: application_named(os.path.basename(executable)))
        # Every question goes to the program itself, not to answers kept from before the choice.
        from gi.repository import Atspi
        application.set_cache_mask(Atspi.Cache.NONE)
        combo = wait_for("the 都道府県 list on the bus", lambda: prefecture_list(application))
        search_by_place(application, combo)
        # What switching the search and filling the lists announced is not the choice's announcement.
        wait_for("nothing", lambda: False, seconds=0.5, required=False)
        heard.clear()
        choose_by_keys(combo, window.pid)
        told = wait_for(f"{CHOSEN} chosen by keys", lambda: told_choice(combo))
        wait_for("the choice announced", lambda: CHANGE_OF_CHOICE <= heard, seconds=3, required=False)
        told["heard"] = heard
        return told
    finally:
        for process in (window, server):
            if process is not None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()


def listen_to():
    """The events about the 都道府県 list a screen reader hears."""
    import pyatspi
    heard = set()

    def hear(event):
        source = event.source
        if source and source.getRole() == pyatspi.ROLE_COMBO_BOX and source.name.startswith("都道府県"):
            heard.add(event.type)

    # A screen reader asks for value changes too, and Qt's bridge announces a list's choice only then.
    pyatspi.Registry.registerEventListener(hear, *CHANGE_OF_CHOICE, "object:value-changed")
    return heard


def search_by_place(application, combo):
    """Checks the search by place through the button's action; the lists then become usable."""
    import pyatspi
    button = find(application, lambda node: node.getRole() == pyatspi.ROLE_RADIO_BUTTON)
    if button is None:
        fail("no radio button on the bus")
    button.queryAction().doAction(0)
    wait_for("the 都道府県 list enabled", lambda: combo.getState().contains(pyatspi.STATE_ENABLED))


def choose_by_keys(combo, pid):
    """Opens the list through its action, steps down to the first prefecture and picks it with Enter."""
    def shown_windows():
        listing = ["xdotool", "search", "--onlyvisible", "--pid", str(pid)]
        return len(subprocess.run(listing, capture_output=True, text=True).stdout.split())

    closed = shown_windows()
    combo.queryAction().doAction(0)
    wait_for("the open 都道府県 list", lambda: shown_windows() > closed)
    subprocess.run(["xdotool", "key", "Down", "Return"], check=True)


def told_choice(combo):
    told = read_list(combo)
    return told if CHOSEN in (told["text"], told["selected"], told["name"]) else None


def main():
    if len(sys.argv) != 3:
        fail(__doc__)
    if "MILTEA_ON_OWN_BUS" not in os.environ:
        check_programs()
        os.environ["MILTEA_ON_OWN_BUS"] = "1"
        # Debian's interpreter, the one python3-pyatspi installs for, whichever one started this.
        os.execvp("dbus-run-session", ["dbus-run-session", "--", DEBIAN_PYTHON] + sys.argv)
    program, data = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as folder:
        told = check_list(folder, program, data)
    failures = []
    if told["text"] != CHOSEN:
        failures.append(f"its text is {told['text']!r}, not {CHOSEN!r}")
    if told["selected"] != CHOSEN:
        failures.append(f"the selected child of its list is {told['selected']!r}, not {CHOSEN!r}")
    if told["value"] is not None:
        failures.append(f"it tells a number as its value: {told['value']!r}")
    if not told["name"].startswith("都道府県"):
        failures.append(f"its name is {told['name']!r}, not the list's own")
    if CHANGE_OF_CHOICE - told["heard"]:
        failures.append(f"the choice was not announced: no {sorted(CHANGE_OF_CHOICE - told['heard'])}")
    if failures:
        fail(f"The 都道府県 list after {CHOSEN} is chosen, read through AT-SPI: " + "; ".join(failures))
    print(f"The 都道府県 list tells {CHOSEN} on the bus: {told}")


if __name__ == "__main__":
    main()
