#!/usr/bin/env python3
"""Fails when a test waits for a time rather than for a condition: a sleep, a Qt wait of so many
milliseconds, a condition wait whose condition is always false, or a timer standing for "long enough".
The few that cannot be anything else are listed in tests/support/fixed_waits.txt, each with its reason.
Prints every other one as path:line: text."""
import pathlib
import re
import sys

from check_runner import run

EXCEPTIONS = pathlib.PurePosixPath("tests/support/fixed_waits.txt")
MOST_EXCEPTIONS = 5

NATIVE = {".c", ".cc", ".cpp", ".h", ".hpp"}
SCRIPTS = {".py", ".sh", ".cjs", ".js", ".mjs"}

ALWAYS_FALSE = r"(?:waitFor|wait_until|qWaitFor)\s*\(\s*\[[^\]]*\]\s*(?:\(\s*\))?\s*\{\s*return\s+false\s*;\s*\}"
NATIVE_WAITS = re.compile("|".join([
    r"\bsleep_for\s*\(", r"\bsleep_until\s*\(", r"\b[mu]sleep\s*\(", r"\bnanosleep\s*\(", r"\bq[Ss]leep\s*\(",
    r"\bQThread::sleep\s*\(", r"\bsleep\s*\(\s*\d", r"\bqWait\s*\(", r"\bsingleShot\s*\(\s*[1-9]", ALWAYS_FALSE]))
SCRIPT_WAITS = re.compile(r"\bsleep\s*\(|(?:^|[;&|(]|\bthen|\bdo)\s*sleep\s+\S|\bsetTimeout\s*\(")


def exceptions(root):
    """(path, text, reason) for each listed exception; comment and empty lines are skipped."""
    listed = []
    for line in (root / EXCEPTIONS).read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        path, text, reason = (field.strip() for field in line.split("\t"))
        listed.append((path, text, reason))
    return listed


def waits(root):
    """path, line number and text of every fixed wait under tests/."""
    for path in sorted((root / "tests").rglob("*")):
        if not path.is_file() or path.suffix not in NATIVE | SCRIPTS:
            continue
        pattern = NATIVE_WAITS if path.suffix in NATIVE else SCRIPT_WAITS
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            if pattern.search(line):
                yield path.relative_to(root).as_posix(), number, line.strip()


def check(root):
    listed = exceptions(root)
    problems = []
    if len(listed) > MOST_EXCEPTIONS:
        problems.append(f"{EXCEPTIONS}: {len(listed)} exceptions; at most {MOST_EXCEPTIONS}")
    used = set()
    for path, number, text in waits(root):
        allowed = [entry for entry in listed if entry[0] == path and entry[1] in text]
        if allowed:
            used.update(allowed)
            continue
        problems.append(f"{path}:{number}: {text}: wait for the condition this stands for")
    for entry in listed:
        if entry not in used:
            problems.append(f"{EXCEPTIONS}: {entry[0]}: no line holds {entry[1]!r}; remove the exception")
    return problems


if __name__ == "__main__":
    sys.exit(run(check))
