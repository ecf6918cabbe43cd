#!/usr/bin/python3
"""What the program's windows show, asked the way a screen reader asks
(AT-SPI). One question per run; prints the answer, exit status 1 when
there is nothing to answer.

  atspi.py focused               role and name of the focused control, or
                                 "none" when no control has the focus
  atspi.py focused-text          the text the focused control shows
  atspi.py extents ROLE NAME     x y width height of the first object with
                                 that role and name, in screen pixels
  atspi.py labels WINDOW ROLE    the names of WINDOW's objects of ROLE that
                                 have one, a line each, in the window's order
  atspi.py text ROLE NAME        the text a control shows (an edit, a
                                 combo's field)
  atspi.py rows [N]              the first N (default all) rows of the list
                                 view on screen, cells joined by tabs
  atspi.py label-starting TEXT  the whole text of the first label on screen
                                 that begins with TEXT
  atspi.py font ROLE NAME        the font family and size a text is drawn in
  atspi.py cell ROW COLUMN       x y width height of a cell of the list view
  atspi.py shown-rows            the first and the last row of the list
                                 view (or list box) that show on screen, or
                                 "none"
  atspi.py table-extents         x y width height of the first list on
                                 screen
  atspi.py outside TITLE         role, name and x y width height of each
                                 object of window TITLE that reaches past
                                 the window's edges, a line each
  atspi.py selected-rows         the selected rows of the first list on
                                 screen, cells joined by tabs
  atspi.py popup-entries         the entries of the open drop-down list, a
                                 line each, the selected one after "> "
  atspi.py popup-extents NAME    x y width height of that list's entry NAME
  atspi.py popup                 x y width height of that list's window

With ATSPI_WINDOW set, only the window of that title is asked; with
ATSPI_PID set, only the program of that process id.
"""
import os
import sys

import pyatspi

# A list view's rows are many and never what a question is about.
LEAVES = ("table", "tree table", "tree")


def walk(node):
    yield node
    if node.getRoleName() in LEAVES:
        # Of a list view, only its column headings, which come first.
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None or child.getRoleName() != "table column header":
                break
            yield child
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "carbook":
            continue
        if os.environ.get("ATSPI_PID") and app.get_process_id() != int(os.environ["ATSPI_PID"]):
            continue
        return app
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def first_table(node):
    for child in walk(node):
        if child.getRoleName() in ("table", "tree table") and showing(child):
            return child
    return None


def open_list(app):
    """The open drop-down list: a table in a window of its own."""
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.getRoleName() == "window" and showing(window):
            table = first_table(window)
            if table is not None:
                return window, table
    return None, None


def entries(table):
    """(name, selected, cell) of each row of a one-column list."""
    t = table.queryTable()
    for r in range(t.nRows):
        cell = t.getAccessibleAt(r, 0)
        if cell is not None:
            yield cell.name, cell.getState().contains(pyatspi.STATE_SELECTED), cell


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return "%d %d %d %d" % (e.x, e.y, e.width, e.height)


def main(args):
    app = program()
    if app is None:
        return 1
    title = os.environ.get("ATSPI_WINDOW")
    if title:
        windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
        windows = [w for w in windows if w is not None and w.name == title]
        if not windows:
            return 1
        app = windows[0]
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
    if args[0] == "table-extents":
        for node in walk(app):
            if node.getRoleName() in ("table", "tree table") and showing(node):
                print(extents(node))
                return 0
        return 1
    if args[0] == "labels":
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is None or window.name != args[1] or not showing(window):
                continue
            for node in walk(window):
                if node.getRoleName() == args[2] and node.name:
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
    if args[0] == "label-starting":
        for node in walk(app):
            if node.getRoleName() == "label" and node.name.startswith(args[1]) and showing(node):
                print(node.name)
                return 0
        return 1
    if args[0] == "font":
        for node in walk(app):
            if node.getRoleName() == args[1] and node.name == args[2] and showing(node):
                run = node.queryText().getAttributeRun(0, True)[0]
                attributes = dict(a.split(":", 1) for a in run if ":" in a)
                print(attributes.get("family-name", "?"), attributes.get("size", "?"))
                return 0
        return 1
    if args[0] == "cell":
        for node in walk(app):
            if node.getRoleName() in ("table", "tree table") and showing(node):
                cell = node.queryTable().getAccessibleAt(int(args[1]), int(args[2]))
                if cell is None:
                    return 1
                e = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(e.x, e.y, e.width, e.height)
                return 0
        return 1
    if args[0] == "shown-rows":
        for node in walk(app):
            if node.getRoleName() in ("table", "tree table") and showing(node):
                # The toolkit marks every row as showing: a row shows when
                # it lies between the headings and the view's lower edge.
                table = node.queryTable()
                view = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                header = table.getColumnHeader(0)
                top, bottom = view.y, view.y + view.height
                # A list box's headings are there, hidden.
                if header is not None and showing(header):
                    heading = header.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    top = heading.y + heading.height
                rows = []
                for r in range(table.nRows):
                    e = table.getAccessibleAt(r, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    if e.y >= top - 1 and e.y + e.height <= bottom + 1:
                        rows.append(r)
                print("%d %d" % (rows[0], rows[-1]) if rows else "none")
                return 0
        return 1
    if args[0] == "outside":
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is None or window.name != args[1] or not showing(window):
                continue
            w = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            for node in walk(window):
                if node is window or not showing(node):
                    continue
                e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                inside = w.x <= e.x and w.y <= e.y and e.x + e.width <= w.x + w.width and e.y + e.height <= w.y + w.height
                if not inside:
                    print(node.getRoleName(), repr(node.name), e.x, e.y, e.width, e.height)
            return 0
        return 1
    if args[0] == "selected-rows":
        table = first_table(app)
        if table is None:
            return 1
        t = table.queryTable()
        for r in range(t.nRows):
            if t.isRowSelected(r):
                cells = [t.getAccessibleAt(r, c) for c in range(t.nColumns)]
                print("\t".join(cell.name if cell is not None else "" for cell in cells))
        return 0
    if args[0] in ("popup-entries", "popup-extents", "popup"):
        window, table = open_list(app)
        if table is None:
            return 1
        if args[0] == "popup":
            print(extents(window))
            return 0
        for name, selected, cell in entries(table):
            if args[0] == "popup-entries":
                print(("> " if selected else "") + name)
            elif name == args[1]:
                print(extents(cell))
                return 0
        return 0 if args[0] == "popup-entries" else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
