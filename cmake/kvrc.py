#!/usr/bin/python3
"""A resource compiler for the module's resource script (.rc).

It reads the parts of the resource-script language that the module uses
(#include of a header of #defines, LANGUAGE, STRINGTABLE, VERSIONINFO) and
writes a C++ source that puts the compiled resources into the module's
".kvrsrc" section, where the platform stand-in's LoadStringW and version
functions find them, as the platform finds resources in a module's .rsrc.

Layout (little-endian): "KVRSRC01", u32 count, then per resource u32 type,
u32 id, u32 language, u32 size and the data padded to 4 bytes.
RT_STRING (6): the text in UTF-8. RT_VERSION (16): u16 file version[4],
u16 product version[4], then "block<TAB>key<TAB>value<LF>" lines in UTF-8.

usage: kvrc.py SCRIPT.rc OUTPUT.cpp
"""
import os
import re
import shlex
import struct
import sys

RT_STRING, RT_VERSION = 6, 16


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
    defines = {}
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
            raise RcError(f"{where(i)}: expected LANGUAGE, STRINGTABLE or VERSIONINFO, found {words[0]!r}")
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
