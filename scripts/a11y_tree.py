#!/usr/bin/python3
"""Walks Saldino's windows as a screen reader sees them (AT-SPI) and prints
role, name and value of every node: the main dialog, then the single-sale
dialog opened through the "Neuer Verkauf" button's accessible action.

Usage: a11y_tree.py [--app NAME] [--no-sale-dialog]
Exit code 1 when a field, check box, list or button has no name."""
import sys
import time

import pyatspi

INPUT_ROLES = {
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_DATE_EDITOR, pyatspi.ROLE_PASSWORD_TEXT,
}
# Rows and cells of the sales list and items of drop-down lists are not walked.
LEAF_CONTAINERS = {pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST}


def value_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    try:
        return str(node.queryValue().currentValue)
    except NotImplementedError:
        return None


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


def walk(node, depth, unnamed):
    role = node.getRole()
    name = node.name or ""
    value = value_of(node)
    states = node.getState()
    flags = []
    if not states.contains(pyatspi.STATE_EDITABLE) and role == pyatspi.ROLE_TEXT:
        flags.append("read-only")
    if not states.contains(pyatspi.STATE_ENABLED) and role in INPUT_ROLES:
        flags.append("disabled")
    if states.contains(pyatspi.STATE_FOCUSED):
        flags.append("focused")
    line = "  " * depth + f"[{node.getRoleName()}] name={name!r}"
    if value is not None and role != pyatspi.ROLE_LABEL:
        line += f" value={value!r}"
    labels = labelled_by(node)
    if labels:
        line += f" labelled-by={labels!r}"
    if flags:
        line += " (" + ", ".join(flags) + ")"
    print(line)
    # Qt names a drop-down list after its current entry on Linux; a screen
    # reader reads the label of its labelled-by relation with it.
    if role in INPUT_ROLES and not name.strip() and not labels:
        unnamed.append(line.strip())
    if role in LEAF_CONTAINERS:
        if node.childCount:
            print("  " * (depth + 1) + f"... {node.childCount} children")
        return
    for child in node:
        if child is not None:
            walk(child, depth + 1, unnamed)


def find_app(name, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and name.lower() in (app.name or "").lower() and app.childCount:
                return app
        time.sleep(0.25)
    sys.exit(f"application {name!r} not on the accessibility bus")


def find(node, role, name):
    if node.getRole() == role and node.name == name:
        return node
    for child in node:
        if child is not None:
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def window_titled(app, title, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        for window in app:
            if window is not None and window.name == title:
                return window
        time.sleep(0.25)
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def main():
    app_name = "saldino"  # part of the application's name, case ignored
    if "--app" in sys.argv:
        app_name = sys.argv[sys.argv.index("--app") + 1]
    unnamed = []
    app = find_app(app_name)
    main_window = window_titled(app, "Saldino für Amazon® Marketplace")
    if main_window is None:
        sys.exit("main dialog not found")
    states = main_window.getState()
    print(f"== main dialog (active={states.contains(pyatspi.STATE_ACTIVE)})")
    walk(main_window, 0, unnamed)
    if "--no-sale-dialog" not in sys.argv:
        button = find(main_window, pyatspi.ROLE_PUSH_BUTTON, "Neuer Verkauf")
        if button is None:
            sys.exit("button 'Neuer Verkauf' not found")
        press(button)
        sale = window_titled(app, "Eingabe Einzelproduktverkauf")
        if sale is None:
            sys.exit("single-sale dialog did not open")
        print("== single-sale dialog")
        walk(sale, 0, unnamed)
        cancel = find(sale, pyatspi.ROLE_PUSH_BUTTON, "Abbrechen")
        if cancel is not None:
            press(cancel)
    if unnamed:
        print("== without a name:")
        for line in unnamed:
            print("  " + line)
        return 1
    print("== every field, check box, list and button has a name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
