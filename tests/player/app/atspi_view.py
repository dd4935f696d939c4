#!/usr/bin/python3
"""Reads an application's accessible tree over AT-SPI, as a screen reader does.

atspi_view.py tree APP          one line per showing object, depth first:
                                role, name, actions, value, states (tab-separated)
atspi_view.py press APP NAME    runs the first action of the object called NAME
Exit status 2: APP is not (yet) on the accessibility bus.
"""
import sys

import pyatspi


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    sys.exit(2)


def walk(node, depth=0):
    if depth > 40:
        return
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def actions(node):
    try:
        act = node.queryAction()
    except NotImplementedError:
        return []
    return [act.getName(i) for i in range(act.nActions)]


def value(node):
    try:
        v = node.queryValue()
    except NotImplementedError:
        return "-"
    return "%g/%g/%g/%g" % (v.currentValue, v.minimumValue, v.maximumValue, v.minimumIncrement)


def states(node):
    s = node.getState()
    names = {pyatspi.STATE_FOCUSABLE: "focusable", pyatspi.STATE_FOCUSED: "focused",
             pyatspi.STATE_SHOWING: "showing"}
    return ",".join(n for st, n in names.items() if s.contains(st))


def main():
    command, app = sys.argv[1], application(sys.argv[2])
    if command == "tree":
        for node in walk(app):
            print("\t".join([node.getRoleName(), node.name.replace("\n", " "),
                             ",".join(actions(node)), value(node), states(node)]))
    elif command == "press":
        for node in walk(app):
            if node.name == sys.argv[3] and actions(node):
                node.queryAction().doAction(0)
                return
        sys.exit(3)


main()
