#!/usr/bin/python3
"""A resource compiler for the module's resource script (.rc).

It reads the parts of the resource-script language that the module uses
(#include of a header of #defines, LANGUAGE, STRINGTABLE, VERSIONINFO,
DIALOGEX with CONTROL, DEFPUSHBUTTON, PUSHBUTTON and LTEXT) and
writes a C++ source that puts the compiled resources into the module's
".kvrsrc" section, where the platform stand-in's LoadStringW and version
functions find them, as the platform finds resources in a module's .rsrc.

Layout (little-endian): "KVRSRC01", u32 count, then per resource u32 type,
u32 id, u32 language, u32 size and the data padded to 4 bytes.
RT_STRING (6): the text in UTF-8. RT_VERSION (16): u16 file version[4],
u16 product version[4], then "block<TAB>key<TAB>value<LF>" lines in UTF-8.
RT_DIALOG (5): the platform's extended dialog template (DLGTEMPLATEEX and
its DLGITEMTEMPLATEEX items, texts in UTF-16LE).

usage: kvrc.py SCRIPT.rc OUTPUT.cpp
"""
import os
import re
import shlex
import struct
import sys

RT_DIALOG, RT_STRING, RT_VERSION = 5, 6, 16

# The platform's values of the style names a dialog script uses.
STYLES = {
    "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000, "WS_VISIBLE": 0x10000000, "WS_CAPTION": 0x00C00000,
    "WS_SYSMENU": 0x00080000, "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000, "WS_DISABLED": 0x08000000,
    "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80,
    "BS_PUSHBUTTON": 0x0, "BS_DEFPUSHBUTTON": 0x1, "BS_AUTORADIOBUTTON": 0x9,
    "SS_LEFT": 0x0, "SS_ETCHEDHORZ": 0x10,
    "TBS_HORZ": 0x0, "TBS_AUTOTICKS": 0x1, "TBS_VERT": 0x2, "TBS_NOTICKS": 0x10,
}
CONSTANTS = {"IDOK": "1", "IDCANCEL": "2", "IDC_STATIC": "-1"}
# Window classes the platform names by atom in a template.
CLASS_ATOMS = {"button": 0x80, "edit": 0x81, "static": 0x82, "listbox": 0x83, "scrollbar": 0x84, "combobox": 0x85}
# Statements that name a class and a style of their own: class, style added to the given one.
STATEMENTS = {
    "DEFPUSHBUTTON": ("Button", 0x1 | 0x00010000),
    "PUSHBUTTON": ("Button", 0x0 | 0x00010000),
    "LTEXT": ("Static", 0x0 | 0x00020000),
}


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def style_of(words, at, defines, where):
    """A style expression (NAME | NAME | NOT NAME ...) from words[at]; returns the value and the next index."""
    value, negate = 0, False
    while at < len(words):
        word = words[at]
        if word.upper() == "NOT":
            negate = True
            at += 1
            continue
        bits = STYLES.get(word)
        if bits is None:
            bits = number(word, defines, where) & 0xFFFFFFFF
        value = value & ~bits if negate else value | bits
        negate = False
        at += 1
        if at < len(words) and words[at] == "|":
            at += 1
            continue
        break
    return value, at


def dialog_item(words, defines, where):
    """One control statement as a DLGITEMTEMPLATEEX."""
    head = words[0].upper()
    if head == "CONTROL":
        if len(words) < 8:
            raise RcError(f"{where}: expected CONTROL text, id, class, style, x, y, width, height")
        text, ident, window_class = words[1], number(words[2], defines, where), words[3]
        style, at = style_of(words, 4, defines, where)
    elif head in STATEMENTS:
        if len(words) < 7:
            raise RcError(f"{where}: expected {head} text, id, x, y, width, height")
        window_class, style = STATEMENTS[head]
        text, ident, at = words[1], number(words[2], defines, where), 3
    else:
        raise RcError(f"{where}: expected CONTROL, DEFPUSHBUTTON, PUSHBUTTON or LTEXT, found {words[0]!r}")
    if len(words) < at + 4:
        raise RcError(f"{where}: expected x, y, width and height")
    x, y, cx, cy = (number(w, defines, where) for w in words[at:at + 4])
    if len(words) > at + 4:
        extra, _ = style_of(words, at + 4, defines, where)
        style |= extra
    style |= STYLES["WS_CHILD"] | STYLES["WS_VISIBLE"]
    atom = CLASS_ATOMS.get(window_class.lower())
    item = struct.pack("<3I4hi", 0, 0, style, x, y, cx, cy, ident)
    item += struct.pack("<2H", 0xFFFF, atom) if atom else utf16z(window_class)
    item += utf16z(text) + struct.pack("<H", 0)
    return item


def dialog(words, header_lines, body, defines, where):
    """A DIALOGEX statement as a DLGTEMPLATEEX."""
    if len(words) < 6:
        raise RcError(f"{where(0)}: expected id DIALOGEX x, y, width, height")
    x, y, cx, cy = (number(w, defines, where(0)) for w in words[2:6])
    style, caption, font = STYLES["WS_POPUP"] | STYLES["WS_CAPTION"] | STYLES["WS_SYSMENU"], "", None
    for k, line in header_lines:
        parts = tokens_of(line)
        if not parts:
            continue
        key = parts[0].upper()
        if key == "STYLE":
            style, _ = style_of(parts, 1, defines, where(k))
        elif key == "CAPTION" and len(parts) == 2:
            caption = parts[1]
        elif key == "FONT" and len(parts) >= 3:
            font = (number(parts[1], defines, where(k)), parts[2])
        else:
            raise RcError(f"{where(k)}: expected STYLE, CAPTION \"text\" or FONT size, \"face\"")
    if font:
        style |= STYLES["DS_SETFONT"]
    items = [dialog_item(tokens_of(line), defines, where(k)) for k, line in body if line]
    data = struct.pack("<2H3IH4h", 1, 0xFFFF, 0, 0, style, len(items), x, y, cx, cy)
    data += struct.pack("<2H", 0, 0) + utf16z(caption)
    if style & STYLES["DS_SETFONT"]:
        data += struct.pack("<2H2B", font[0] if font else 8, 0, 0, 1) + utf16z(font[1] if font else "MS Shell Dlg")
    for item in items:
        data += b"\0" * (-len(data) % 4) + item
    return data


class RcError(Exception):
    pass


def tokens_of(line):
    lexer = shlex.shlex(line, posix=True)
    lexer.whitespace += ","
    lexer.wordchars += ".-_#\\"
    lexer.commenters = ""
    return list(lexer)


def strip_comment(line):
    out, quoted = [], False
    i = 0
    while i < len(line):
        c = line[i]
        if c == '"':
            quoted = not quoted
        if not quoted and line.startswith("//", i):
            break
        out.append(c)
        i += 1
    return "".join(out).strip()


def number(text, defines, where):
    text = defines.get(text, text)
    try:
        return int(text.rstrip("lL"), 0)
    except ValueError:
        raise RcError(f"{where}: expected a number or a defined name, found {text!r}")


def compile_script(path):
    folder = os.path.dirname(path)
    defines = dict(CONSTANTS)
    resources = []
    language = 0x409
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    i = 0

    def where(k):
        return f"{path}:{k + 1}"

    def block(start):
        """Lines between BEGIN and the matching END, with their numbers."""
        k = start
        while k < len(lines) and strip_comment(lines[k]) in ("",) :
            k += 1
        if k >= len(lines) or strip_comment(lines[k]).upper() not in ("BEGIN", "{"):
            raise RcError(f"{where(k)}: expected BEGIN")
        depth, body = 1, []
        k += 1
        while k < len(lines):
            text = strip_comment(lines[k])
            if text.upper() in ("BEGIN", "{"):
                depth += 1
            elif text.upper() in ("END", "}"):
                depth -= 1
                if depth == 0:
                    return body, k + 1
            body.append((k, text))
            k += 1
        raise RcError(f"{where(start)}: BEGIN without END")

    while i < len(lines):
        text = strip_comment(lines[i])
        if not text:
            i += 1
            continue
        if text.startswith("#include"):
            header = os.path.join(folder, text.split(None, 1)[1].strip().strip('"<>'))
            with open(header, encoding="utf-8") as h:
                for line in h:
                    m = re.match(r"\s*#define\s+(\w+)\s+(\S+)", line)
                    if m:
                        defines[m.group(1)] = m.group(2)
            i += 1
            continue
        words = tokens_of(text)
        head = words[0].upper()
        if head == "LANGUAGE":
            primary, sub = (number(w, defines, where(i)) for w in words[1:3])
            language = (sub << 10) | primary
            i += 1
        elif head == "STRINGTABLE":
            body, i = block(i + 1)
            for k, line in body:
                if not line:
                    continue
                parts = tokens_of(line)
                if len(parts) != 2:
                    raise RcError(f"{where(k)}: expected an id and a quoted text")
                resources.append((RT_STRING, number(parts[0], defines, where(k)), language, parts[1].encode("utf-8")))
        elif len(words) >= 2 and words[1].upper() == "DIALOGEX":
            dialog_id, start = number(words[0], defines, where(i)), i
            header_lines = []
            i += 1
            while i < len(lines) and strip_comment(lines[i]).upper() not in ("BEGIN", "{"):
                header_lines.append((i, strip_comment(lines[i])))
                i += 1
            body, i = block(i)
            resources.append((RT_DIALOG, dialog_id, language,
                              dialog(words, header_lines, body, defines, lambda k: where(k if k else start))))
        elif len(words) >= 2 and words[1].upper() == "VERSIONINFO":
            version_id = number(words[0], defines, where(i))
            fixed = {"FILEVERSION": [0] * 4, "PRODUCTVERSION": [0] * 4}
            i += 1
            while i < len(lines) and strip_comment(lines[i]).upper() not in ("BEGIN", "{"):
                parts = tokens_of(strip_comment(lines[i]))
                if parts and parts[0].upper() in fixed:
                    values = [number(p, defines, where(i)) for p in parts[1:]]
                    if len(values) != 4:
                        raise RcError(f"{where(i)}: expected four version numbers")
                    fixed[parts[0].upper()] = values
                i += 1
            body, i = block(i)
            strings, current = [], None
            for k, line in body:
                parts = tokens_of(line) if line else []
                if len(parts) >= 2 and parts[0].upper() == "BLOCK":
                    current = parts[1]
                elif len(parts) >= 2 and parts[0].upper() == "VALUE":
                    strings.append(f"{current}\t{parts[1]}\t{' '.join(parts[2:])}\n")
            data = struct.pack("<8H", *fixed["FILEVERSION"], *fixed["PRODUCTVERSION"]) + "".join(strings).encode("utf-8")
            resources.append((RT_VERSION, version_id, language, data))
        else:
            raise RcError(f"{where(i)}: expected LANGUAGE, STRINGTABLE, DIALOGEX or VERSIONINFO, found {words[0]!r}")
    return resources


def blob_of(resources):
    out = bytearray(b"KVRSRC01")
    out += struct.pack("<I", len(resources))
    for kind, rid, language, data in resources:
        out += struct.pack("<4I", kind, rid, language, len(data)) + data
        out += b"\0" * (-len(data) % 4)
    return bytes(out)


def main():
    script, output = sys.argv[1], sys.argv[2]
    try:
        blob = blob_of(compile_script(script))
    except (RcError, OSError) as error:
        print(f"kvrc: {error}", file=sys.stderr)
        return 1
    body = ",".join(str(b) for b in blob)
    with open(output, "w", encoding="utf-8") as f:
        f.write(f"// Compiled from {os.path.basename(script)} by kvrc.py; do not edit.\n")
        f.write('__attribute__((section(".kvrsrc"), used)) static const unsigned char ModuleResources[] = {'
                + body + "};\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
