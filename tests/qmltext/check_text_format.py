#!/usr/bin/env python3
"""Fails when a Text, Label, TextEdit or TextArea in the QML leaves its textFormat to Qt's guess.

Qt's default (AutoText) renders anything that looks like markup as styled text, so a name or title
from outside could load pictures from any host or restyle the screen. Each such item states its
format: Text.PlainText, or Text.StyledText where the program writes the markup itself. A component
whose root is one of these types states it in its own file, and its uses inherit it.
"""
import pathlib
import re
import sys

ITEM = re.compile(r"(?<![\w.])(?:\w+\.)?(Text|Label|TextEdit|TextArea)\s*\{")
FORMAT = re.compile(r"(?<![\w.])textFormat\s*:")


def code_only(source):
    """The source with comments and string contents blanked; lines and columns stay where they are."""
    out = []
    i, n = 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            end = source.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", source[i:end]))
            i = end
        elif c in "\"'`":
            j = i + 1
            while j < n and source[j] != c:
                j += 2 if source[j] == "\\" else 1
            out.append(c + re.sub(r"[^\n]", " ", source[i + 1:j]) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def own_members(code, brace):
    """The text of the object opened at code[brace] without its nested objects and blocks."""
    depth, members = 0, []
    for i in range(brace, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                break
        elif depth == 1:
            members.append(code[i])
    return "".join(members)


def main(qml_dir):
    unstated = []
    for path in sorted(pathlib.Path(qml_dir).rglob("*.qml")):
        code = code_only(path.read_text(encoding="utf-8"))
        for item in ITEM.finditer(code):
            if not FORMAT.search(own_members(code, item.end() - 1)):
                line = code.count("\n", 0, item.start()) + 1
                unstated.append(f"{path}:{line}: {item.group(1)} without textFormat "
                                "(Text.PlainText for any text from outside)")
    print("\n".join(unstated) or "qml text: every text item states its textFormat")
    return 1 if unstated else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
