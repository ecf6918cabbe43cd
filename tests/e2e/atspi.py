#!/usr/bin/python3
"""What the program's windows show, asked the way a screen reader asks
(AT-SPI). One question per run; prints the answer, exit status 1 when
there is nothing to answer.

  atspi.py focused               role and name of the focused control, or
                                 "none" when no control has the focus
  atspi.py focused-text          the text the focused control shows
  atspi.py extents ROLE NAME     x y width height of the first object with
                                 that role and name, in screen pixels
  atspi.py labels WINDOW ROLE    the names of WINDOW's objects of ROLE, one
                                 a line, in the order the window holds them
  atspi.py text ROLE NAME        the text a control shows (an edit, a
                                 combo's field)
  atspi.py rows [N]              the first N (default all) rows of the list
                                 view on screen, cells joined by tabs
  atspi.py tooltip               the text of the tooltip on screen
"""
import sys

import pyatspi

# A list view's rows are many and never what a question is about.
LEAVES = ("table", "tree table", "tree")


def walk(node):
    yield node
    if node.getRoleName() in LEAVES:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "carbook":
            return app
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def main(args):
    app = program()
    if app is None:
        return 1
    if args[0] == "focused":
        for node in walk(app):
            if node.getState().contains(pyatspi.STATE_FOCUSED) and showing(node):
                print(node.getRoleName(), node.name)
                return 0
        print("none")
        return 0
    if args[0] == "focused-text":
        for node in walk(app):
            if node.getState().contains(pyatspi.STATE_FOCUSED) and showing(node):
                print(node.queryText().getText(0, -1))
                return 0
        return 1
    if args[0] == "extents":
        for node in walk(app):
            if node.getRoleName() == args[1] and node.name == args[2] and showing(node):
                e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(e.x, e.y, e.width, e.height)
                return 0
        return 1
    if args[0] == "labels":
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is None or window.name != args[1] or not showing(window):
                continue
            for node in walk(window):
                if node.getRoleName() == args[2]:
                    print(node.name)
            return 0
        return 1
    if args[0] == "text":
        for node in walk(app):
            if node.getRoleName() == args[1] and node.name == args[2] and showing(node):
                print(node.queryText().getText(0, -1))
                return 0
        return 1
    if args[0] == "rows":
        for node in walk(app):
            if node.getRoleName() in ("table", "tree table") and showing(node):
                table = node.queryTable()
                count = table.nRows if len(args) < 2 else min(table.nRows, int(args[1]))
                for r in range(count):
                    cells = [table.getAccessibleAt(r, c) for c in range(table.nColumns)]
                    print("\t".join(cell.name if cell is not None else "" for cell in cells))
                return 0
        return 1
    if args[0] == "tooltip":
        for node in walk(app):
            if node.getRoleName() == "tool tip" and showing(node):
                texts = [n.name for n in walk(node) if n.name]
                print(texts[-1] if texts else node.name)
                return 0
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
