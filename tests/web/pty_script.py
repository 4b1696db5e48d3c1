"""The terminal scripts of the end-to-end cases (tests/e2e/Script.h tells
their steps), read as the runner reads them, and the screen that the bytes
drawn on a terminal make."""

import re
import unicodedata

ESCAPES = {"r": b"\r", "n": b"\n", "t": b"\t", "\\": b"\\"}


class BrokenScript(Exception):
    """A script line that does not parse."""


def unescape(text):
    """The bytes that `text` spells with the escapes \\r \\n \\t \\\\ and \\xNN."""
    out = bytearray()
    parts = iter(re.split(r"(\\x[0-9A-Fa-f]{2}|\\.)", text))
    for part in parts:
        if part.startswith("\\x") and len(part) == 4:
            out += bytes([int(part[2:], 16)])
        elif part.startswith("\\") and len(part) == 2:
            if part[1] not in ESCAPES:
                raise BrokenScript(f"unknown escape {part}")
            out += ESCAPES[part[1]]
        elif part == "\\":
            raise BrokenScript("a lone backslash")
        else:
            out += part.encode("utf-8")
    return bytes(out)


def read_script(path):
    """The steps of the script at `path` as (word, bytes) pairs, its
    environment settings as (name, value or None), and its ending as
    ("status", N) or ("signal", N)."""
    steps, environment, ending = [], [], None
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            if word in ("setenv", "unsetenv"):
                name, _, value = rest.partition(" ")
                environment.append((name, value if word == "setenv" else None))
            elif word == "status":
                signal = rest.startswith("killed by signal ")
                ending = ("signal" if signal else "status", int(rest.split()[-1]))
            elif word in ("expect", "send"):
                steps.append((word, unescape(rest)))
            elif word in ("eof", "waits", "interrupt", "hangup") and not rest:
                steps.append((word, b""))
            else:
                raise BrokenScript(f"{path}:{number}: cannot read the line {line!r}")
    return steps, environment, ending


def cell_width(character):
    """The columns a terminal gives `character`: two for the wide East Asian ones."""
    return 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1


def screen_lines(drawn, columns):
    """The lines of text that the UTF-8 bytes `drawn` leave on a terminal
    `columns` wide: CR, LF and backspace move the cursor, a line longer than
    the width wraps, as xterm.js draws them; each line without its trailing blanks."""
    lines = [[]]
    row = column = 0
    wrap_pending = False
    for character in drawn.decode("utf-8", errors="replace"):
        if character == "\r":
            column, wrap_pending = 0, False
        elif character == "\n":
            row += 1
            wrap_pending = False
        elif character == "\b":
            column, wrap_pending = max(column - 1, 0), False
        else:
            width = cell_width(character)
            if wrap_pending or column + width > columns:
                row, column, wrap_pending = row + 1, 0, False
            while len(lines) <= row:
                lines.append([])
            line = lines[row]
            line.extend([" "] * (column + width - len(line)))
            line[column] = character
            if width == 2:
                line[column + 1] = ""
            column += width
            if column == columns:
                column, wrap_pending = columns - 1, True
        while len(lines) <= row:
            lines.append([])
    return ["".join(line).rstrip() for line in lines]
