#!/usr/bin/python3
"""Prints, as JSON, the accessibility tree that a running program shows on the AT-SPI bus.

    accessible_tree.py <process id>

One object per node that is showing: its role, name, actions, value (for value carriers) and the
chain of roles above it. Exits 1 when no application of that process is on the bus.
"""
import json
import sys

import pyatspi


def node_record(node, ancestors):
    record = {"role": node.getRoleName(), "name": node.name or "", "path": ancestors}
    try:
        action = node.queryAction()
        record["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        record["actions"] = []
    try:
        record["value"] = node.queryValue().currentValue
    except NotImplementedError:
        pass
    states = node.getState()
    record["checked"] = states.contains(pyatspi.STATE_CHECKED)
    record["focusable"] = states.contains(pyatspi.STATE_FOCUSABLE)
    return record


def walk(node, ancestors, out):
    if not node.getState().contains(pyatspi.STATE_SHOWING):
        return
    out.append(node_record(node, ancestors))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, ancestors + [node.getRoleName()], out)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            out = []
            for i in range(app.childCount):
                window = app.getChildAtIndex(i)
                if window is not None:
                    walk(window, [app.getRoleName()], out)
            json.dump(out, sys.stdout, ensure_ascii=False)
            return 0
    print(f"no application of process {pid} on the accessibility bus", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
