#!/usr/bin/python3
"""What a screen reader finds in the running client, through AT-SPI as Orca would ask it.

Usage: atspi_probe.py COMMAND NAME [ARGUMENT] [DEADLINE_SECONDS]
  has-text NAME TEXT     waits until the object named NAME holds TEXT
  lacks-text NAME TEXT   the object named NAME does not hold TEXT (now)
  focused NAME           waits until the object named NAME has the keyboard focus
  showing NAME yes|no    waits until the object named NAME is on screen (yes) or not (no, or gone)
  caret NAME             prints the caret offset and the text length of the object named NAME
  role NAME              prints the role of the object named NAME
  description NAME       prints the description of the object named NAME
The object is looked for in the application whose name contains "brindlemark". Every wait has a
deadline (default 30 seconds); on failure the script says what it found and exits 1."""
import sys
import time

import pyatspi


def find_object(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or "brindlemark" not in (app.name or "").lower():
            continue
        found = pyatspi.findDescendant(app, lambda o: o is not None and o.name == name)
        if found is not None:
            return found
    return None


def text_of(obj):
    text = obj.queryText()
    return text.getText(0, text.characterCount)


def wait_for(condition, deadline):
    end = time.monotonic() + deadline
    while True:
        try:
            result = condition()
        except Exception as error:  # the tree changes under the query while the client works
            result = None
            last_error[0] = error
        if result:
            return result
        if time.monotonic() >= end:
            return None
        time.sleep(0.1)


last_error = [None]


def main():
    command, name = sys.argv[1], sys.argv[2]
    argument = sys.argv[3] if len(sys.argv) > 3 and command in ("has-text", "lacks-text", "showing") else None
    deadline = float(sys.argv[-1]) if len(sys.argv) > (4 if argument is not None else 3) else 30.0
    if command == "showing" and argument == "no":
        def gone():
            found = find_object(name)
            return found is None or not found.getState().contains(pyatspi.STATE_SHOWING)
        if wait_for(gone, deadline):
            return 0
        print("%r is still on screen" % name)
        return 1
    obj = wait_for(lambda: find_object(name), deadline)
    if obj is None:
        apps = [pyatspi.Registry.getDesktop(0).getChildAtIndex(i) for i in range(pyatspi.Registry.getDesktop(0).childCount)]
        print("no object named %r; applications: %r; last error: %r" % (name, [a.name for a in apps if a], last_error[0]))
        return 1
    if command == "has-text":
        if wait_for(lambda: argument in text_of(obj), deadline):
            return 0
        print("%r never held %r; it holds:\n%s" % (name, argument, text_of(obj)))
        return 1
    if command == "lacks-text":
        content = text_of(obj)
        if argument in content:
            print("%r holds %r:\n%s" % (name, argument, content))
            return 1
        return 0
    if command == "focused":
        if wait_for(lambda: obj.getState().contains(pyatspi.STATE_FOCUSED), deadline):
            return 0
        print("%r never had the focus; its states: %r" % (name, obj.getState().getStates()))
        return 1
    if command == "showing":
        if wait_for(lambda: obj.getState().contains(pyatspi.STATE_SHOWING), deadline):
            return 0
        print("%r never came on screen; its states: %r" % (name, obj.getState().getStates()))
        return 1
    if command == "caret":
        text = obj.queryText()
        print(text.caretOffset, text.characterCount)
        return 0
    if command == "description":
        print(obj.description)
        return 0
    if command == "role":
        print(obj.getRoleName())
        return 0
    print("unknown command %r" % command)
    return 2


if __name__ == "__main__":
    sys.exit(main())
