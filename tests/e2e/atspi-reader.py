# Reads the editor through AT-SPI, from outside, as a screen reader such as Orca does.
#   atspi-reader.py listen LOG   writes each text event heard to LOG: type, offset, length and
#                                the length of the text it carries; "ready" once listening
#   atspi-reader.py ask          prints what the editor's text area answers, or exits non-zero
#                                when the editor is not on the accessibility desktop
import sys

import pyatspi


def listen(path):
    log = open(path, "a", buffering=1)

    def heard(event):
        data = event.any_data
        carried = len(data) if isinstance(data, str) else 0
        log.write(f"{event.type} {event.detail1} {event.detail2} {carried}\n")

    for kind in ("object:text-changed:insert", "object:text-changed:delete",
                 "object:text-caret-moved", "object:text-selection-changed"):
        pyatspi.Registry.registerEventListener(heard, kind)
    log.write("ready\n")
    pyatspi.Registry.start()


def text_area(node, depth=0):
    if node is None or depth > 12:
        return None
    if node.getRole() == pyatspi.ROLE_TEXT:
        return node
    for i in range(node.childCount):
        found = text_area(node.getChildAtIndex(i), depth + 1)
        if found is not None:
            return found
    return None


def ask():
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    editor = next((a for a in apps if a is not None and a.name == "Tyloran"), None)
    if editor is None:
        print("absent from the desktop, which holds", [a.name for a in apps if a is not None])
        return 1
    area = text_area(editor)
    if area is None:
        print("present without a text area")
        return 2
    text = area.queryText()
    caret = text.caretOffset
    line = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
    print(f"count={text.characterCount} caret={caret} whole={len(text.getText(0, -1))} "
          f"line={len(line[0])}")
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "listen":
        listen(sys.argv[2])
    else:
        sys.exit(ask())
