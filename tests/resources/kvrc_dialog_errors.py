#!/usr/bin/python3
"""The resource compiler refuses a damaged dialog statement with the file, the line and what it expected.

usage: kvrc_dialog_errors.py KVRC WORK_FOLDER
"""
import os
import subprocess
import sys

KVRC, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)
HEAD = '5 DIALOGEX 0, 0, 100, 50\nCAPTION "Box"\nFONT 8, "MS Sans Serif"\nBEGIN\n'
cases = [
    ('    CONTROL "A", 10, "Button", BS_AUTORADIOBUTTON, 7, 20\n', ":5: expected CONTROL text, id, class, style"),
    ('    LTEXT "A", 10, 7, 20, 30\n', ":5: expected LTEXT text, id, x, y, width, height"),
    ('    CONTROL "A", 10, "Button", NO_SUCH_STYLE, 7, 20, 30, 8\n', ":5: expected a number or a defined name, found 'NO_SUCH_STYLE'"),
    ('    EDITTEXT 10, 7, 20, 30, 8\n', ":5: expected CONTROL, DEFPUSHBUTTON, PUSHBUTTON or LTEXT, found 'EDITTEXT'"),
]
failures = []
for body, expected in cases:
    script = os.path.join(WORK, "bad.rc")
    with open(script, "w") as f:
        f.write(HEAD + body + "END\n")
    done = subprocess.run([sys.executable, KVRC, script, os.path.join(WORK, "bad.cpp")], capture_output=True, text=True)
    if done.returncode == 0 or f"bad.rc{expected}" not in done.stderr:
        failures.append(f"{body.strip()}: rc={done.returncode} {done.stderr.strip()}")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("damaged dialog statements are refused with their line")
