#!/usr/bin/python3
"""Reads the program's window as a screen reader does, through AT-SPI (pyatspi), for
tests/e2e/accessibility.sh. Each command waits (up to --wait seconds) for what it checks, prints
what it found and ends with status 1 and the reason when the check fails.

  names            the window is a frame named Aerolyre; every control has a name; the board is
                   a canvas named Board that says how to play
  description NAME prints the description of the object named NAME
  held-note        the board's description names a note ("D#6 +39 cents, loudness 64")
  at-rest          the board's description says how to play again
  notice           the status bar's name is a "No sound: ..." notice
  row WIDTH        each control of the settings row is showing whole within the window's WIDTH
                   pixels, or is not showing in the window; prints the names of those not
                   showing there, one a line
  shelf NAMES...   each named control shows whole on the program's "More" popup
  press NAME       runs the action of the control named NAME (a button's press)
  focused NAME     the control named NAME (or a part of it of that name) has the focus
"""
import re
import sys
import time

import pyatspi

APP = "aerolyre"
CONTROLS = ["Note", "Voice", "Voice name", "Range", "Draw", "Clear", "MidiOut", "CH",
            "Save Image", "Options"]
USAGE = "Press and drag to play: left to right is pitch, bottom to top is loudness"
NOTE = re.compile(r"^[A-G]#?-?\d+ [+-]\d+ cents, loudness \d+$")
# The roles a user acts on, each of which needs a name.
NAMED_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
               pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
               pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_CANVAS, pyatspi.ROLE_MENU_ITEM,
               pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU}


class Failure(Exception):
    pass


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name.lower() == APP:
            return child
    raise Failure("no application named %s on the AT-SPI bus" % APP)


def windows():
    application = app()
    return [application.getChildAtIndex(i) for i in range(application.childCount)]


def main_window():
    for window in windows():
        if window.name == "Aerolyre":
            return window
    raise Failure("no window named Aerolyre")


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def labelled_by(node):
    """The names of the labels that name node (Qt names a combo box by its label this way on
    Linux, and by its current text)."""
    found = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            found += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return found


def find(name, within=None):
    for node in walk(within or main_window()):
        if node.getRole() != pyatspi.ROLE_LABEL and (node.name == name or
                                                      name in labelled_by(node)):
            return node
    raise Failure("no control named %r" % name)


def describe(node):
    box = extents(node)
    label = "".join(" labelled %r" % name for name in labelled_by(node))
    return "%s %r%s at %d,%d %dx%d%s" % (node.getRoleName(), node.name, label, box.x, box.y,
                                        box.width, box.height,
                                        "" if showing(node) else " (not showing)")


def names():
    window = main_window()
    if window.getRole() != pyatspi.ROLE_FRAME:
        raise Failure("the window reads as %s, not as a frame" % window.getRoleName())
    unnamed = [describe(n) for n in walk(window) if n.getRole() in NAMED_ROLES and not n.name]
    if unnamed:
        raise Failure("controls without a name: " + "; ".join(unnamed))
    board = find("Board")
    if board.getRole() != pyatspi.ROLE_CANVAS:
        raise Failure("the board reads as %s, not as a canvas" % board.getRoleName())
    if board.description != USAGE:
        raise Failure("the board's description is %r" % board.description)
    found = [describe(find(control)) for control in CONTROLS]
    print("\n".join(found))
    # A spin edit's text and arrows say which box they belong to.
    for box in ["Note", "Voice", "Range", "CH"]:
        parts = [n.name for n in walk(find(box)) if n.getRole() in NAMED_ROLES]
        if parts != [box, box + " up", box + " down"]:
            raise Failure("the parts of %s read as %r" % (box, parts))


def board_description(check, what):
    description = find("Board").description
    if not check(description):
        raise Failure("the board's description is %r, not %s" % (description, what))
    print(description)


def row(width):
    window = main_window()
    left = extents(window).x
    hidden = []
    for control in CONTROLS:
        try:
            node = find(control, window)
        except Failure:
            node = None  # on the More popup
        if node is None or not showing(node):
            hidden.append(control)
            continue
        box = extents(node)
        if box.x < left or box.x + box.width > left + width:
            raise Failure("%s shows beyond the window's %d pixels" % (describe(node), width))
    print("\n".join(hidden))


def shelf(wanted):
    popup = [n for n in walk(main_window()) if n.name == "More" and showing(n) and
             n.getRole() != pyatspi.ROLE_PUSH_BUTTON]
    if not popup:
        raise Failure("the More popup does not show among the window's children")
    outer = extents(popup[0])
    found = []
    for control in wanted:
        node = find(control, popup[0])
        box = extents(node)
        inside = (box.x >= outer.x and box.y >= outer.y and
                  box.x + box.width <= outer.x + outer.width and
                  box.y + box.height <= outer.y + outer.height)
        if not showing(node) or not inside:
            raise Failure("%s is not whole on the More popup (%d,%d %dx%d)" % (
                describe(node), outer.x, outer.y, outer.width, outer.height))
        found.append(describe(node))
    print("\n".join(found))


def press(name):
    action = find(name).queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    raise Failure("%s has no press action" % name)


def run(arguments):
    command = arguments[0]
    if command == "names":
        names()
    elif command == "description":
        print(find(arguments[1]).description)
    elif command == "held-note":
        board_description(lambda d: NOTE.match(d) is not None, "a note")
    elif command == "at-rest":
        board_description(lambda d: d == USAGE, "how to play")
    elif command == "notice":
        bars = [n for n in walk(main_window()) if n.getRole() == pyatspi.ROLE_STATUS_BAR]
        if not bars or not bars[0].name.startswith("No sound: "):
            raise Failure("the status bar reads %r" % [b.name for b in bars])
        print(bars[0].name)
    elif command == "row":
        row(int(arguments[1]))
    elif command == "shelf":
        shelf(arguments[1:])
    elif command == "focused":
        if not any(n.name == arguments[1] and n.getState().contains(pyatspi.STATE_FOCUSED)
                   for n in walk(main_window())):
            raise Failure("%s does not have the focus" % arguments[1])
    elif command == "press":
        press(arguments[1])
    else:
        raise Failure("unknown command " + command)


def main():
    arguments = sys.argv[1:]
    wait = 10.0
    if arguments[:1] == ["--wait"]:
        wait, arguments = float(arguments[1]), arguments[2:]
    deadline = time.monotonic() + wait
    while True:
        try:
            run(arguments)
            return 0
        except (Failure, Exception) as failure:  # the bus may not answer yet
            if time.monotonic() >= deadline:
                print("FAIL: %s" % failure, file=sys.stderr)
                return 1
            time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
