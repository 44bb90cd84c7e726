#!/usr/bin/python3
"""GetYesNo and GetKeyword from a cadhost script, through the commands of the
test module: each command's whole transcript, so the prompt texts are
checked to the blank, with abbreviations, Enter with and without a default,
input asked again, ^C and the end of the input.

usage: cadhost_keywords.py CADHOST PROBE_MODULE
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import kvpeer  # noqa: E402

CADHOST, PROBE = sys.argv[1:3]
INVALID = "Invalid option keyword."
QUESTION = "Keep the originals?"

YES_NO = [
    # value before, the lines typed, the default shown, what the call gives
    (5, [""], "Yes", "GetYesNo returned 1, value 5"),  # Enter leaves the value, not made 1
    (0, [""], "No", "GetYesNo returned 1, value 0"),
    (1, ["n"], "Yes", "GetYesNo returned 1, value 0"),
    (0, ["y"], "No", "GetYesNo returned 1, value 1"),
    (0, ["YES"], "No", "GetYesNo returned 1, value 1"),
    (-1, ["No"], "Yes", "GetYesNo returned 1, value 0"),
    (0, ["maybe", "ye"], "No", "GetYesNo returned 1, value 1"),
    (7, ["^C"], "Yes", "GetYesNo returned 0, value 7"),
]

KEYWORDS = [
    # keyword list, default ("": none), the lines typed, the prompt, what the call gives
    ("Mesh Solid", "", ["s"], "Result [Mesh/Solid] : ", 'returned 1, answer "Solid"'),
    ("Mesh Solid", "", [""], "Result [Mesh/Solid] : ", 'returned 0, answer "(unchanged)"'),
    ("Mesh Solid", "Mesh", [""], "Result [Mesh/Solid] <Mesh>: ", 'returned 1, answer "Mesh"'),
    # A default that is no keyword is handed back as it is.
    ("Mesh Solid", "Both", [""], "Result [Mesh/Solid] <Both>: ", 'returned 1, answer "Both"'),
    ("Mesh Solid", "Mesh", ["SOLID"], "Result [Mesh/Solid] <Mesh>: ", 'returned 1, answer "Solid"'),
    ("eXit Explode", "", ["x"], "Result [eXit/Explode] : ", 'returned 1, answer "eXit"'),
    ("eXit Explode", "", ["expl"], "Result [eXit/Explode] : ", 'returned 1, answer "Explode"'),
    # "e" does not reach eXit's capital: it is Explode's abbreviation.
    ("eXit Explode", "", ["e"], "Result [eXit/Explode] : ", 'returned 1, answer "Explode"'),
    ("eXit Explode", "", ["ex"], "Result [eXit/Explode] : ", 'returned 1, answer "eXit"'),
    ("LType LWeight", "", ["lw"], "Result [LType/LWeight] : ", 'returned 1, answer "LWeight"'),
    ("Mesh  Solid", "", ["m"], "Result [Mesh//Solid] : ", 'returned 1, answer "Mesh"'),
    ("Mesh Solid", "", ["cube", ""], "Result [Mesh/Solid] : ", 'returned 0, answer "(unchanged)"'),
    ("Mesh Solid", "", ["cube", "so"], "Result [Mesh/Solid] : ", 'returned 1, answer "Solid"'),
    ("Mesh Solid", "Mesh", ["^C"], "Result [Mesh/Solid] <Mesh>: ", 'returned 0, answer "(unchanged)"'),
    # The answer buffer holds 19 characters and the terminator: a longer
    # keyword is refused, never written past it.
    ("Abcdefghijklmnopqrs Other", "", ["abc"], "Result [Abcdefghijklmnopqrs/Other] : ",
     'returned 1, answer "Abcdefghijklmnopqrs"'),
    ("Abcdefghijklmnopqrst Other", "", ["abc"], "Result [Abcdefghijklmnopqrst/Other] : ",
     'returned 0, answer "(unchanged)"'),
]


def asked(prompt, typed):
    """The lines of a prompt answered with `typed`, line by line: every
    answer but the last is refused and asked again."""
    lines = []
    for answer in typed[:-1]:
        lines += [prompt + answer, INVALID]
    return lines + [prompt + typed[-1]]


def yes_no(value, typed, default, result):
    script = f"KVTestYesNo\n{QUESTION}\n{value}\n" + "".join(t + "\n" for t in typed)
    transcript = (["KVTestYesNo", f"Question: {QUESTION}", f"Value: {value}"] +
                  asked(f"{QUESTION} [Yes/No] <{default}>: ", typed) + [result])
    return script, transcript


def keyword(keywords, default, typed, prompt, result):
    script = f"KVTestKeyword\nResult\n{keywords}\n{default}\n" + "".join(t + "\n" for t in typed)
    transcript = (["KVTestKeyword", "Question: Result", f"Keywords: {keywords}", f"Default: {default}"] +
                  asked(prompt, typed) + ["GetKeyword " + result])
    return script, transcript


def main():
    checks = kvpeer.Checks()
    cases = [yes_no(*c) for c in YES_NO] + [keyword(*c) for c in KEYWORDS]
    with tempfile.TemporaryDirectory() as work:
        reg = os.path.join(work, "registry.reg")
        done = kvpeer.cadhost(CADHOST, ["--module", PROBE, "--script", "-"], "".join(s for s, _ in cases), reg)
        checks("exit", done.returncode == 0, f"{done.returncode}: {done.stderr}")
        seen = kvpeer.transcripts(done.stdout)
        checks("commands", len(seen) == len(cases), f"{len(seen)} commands ran:\n{done.stdout}")
        for (script, expected), transcript in zip(cases, seen):
            checks(script.split("\n")[0:4], transcript == expected, f"\n  wanted {expected}\n  got    {transcript}")

        # The end of the input cancels the prompt: nothing changes.
        for script, expected in [
            (f"KVTestYesNo\n{QUESTION}\n3\n",
             ["KVTestYesNo", f"Question: {QUESTION}", "Value: 3", f"{QUESTION} [Yes/No] <Yes>: ",
              "GetYesNo returned 0, value 3"]),
            ("KVTestKeyword\nResult\nMesh Solid\nMesh\n",
             ["KVTestKeyword", "Question: Result", "Keywords: Mesh Solid", "Default: Mesh",
              "Result [Mesh/Solid] <Mesh>: ", 'GetKeyword returned 0, answer "(unchanged)"']),
        ]:
            done = kvpeer.cadhost(CADHOST, ["--module", PROBE, "--script", "-"], script, reg)
            checks(f"end of input: {expected[0]}", kvpeer.transcripts(done.stdout) == [expected],
                   f"\n  wanted {expected}\n  got    {kvpeer.transcripts(done.stdout)}")
    return checks.report()


if __name__ == "__main__":
    sys.exit(main())
