#!/usr/bin/env python3
"""Fails when a test waits for a time rather than for a condition: a sleep, a Qt wait of so many milliseconds, a
timer standing for "long enough" (whatever its delay is written as), a condition-variable wait with no condition, a
wait the test expects to run out (a signal or a result that never comes), a loop that watches a clock, a condition
wait whose condition is always false or reads a clock, a shell's sleep in a command a test runs, or a call of a helper
that holds one of these. The few that cannot be
anything else are listed in tests/support/fixed_waits.txt, each with its reason. Prints every other one as
path:line: text: why."""
import pathlib
import re
import sys

from check_runner import run

EXCEPTIONS = pathlib.PurePosixPath("tests/support/fixed_waits.txt")
MOST_EXCEPTIONS = 11

NATIVE = {".c", ".cc", ".cpp", ".h", ".hpp"}
SCRIPTS = {".py", ".sh", ".cjs", ".js", ".mjs"}

# The helpers whose pause lies between two looks at a condition: calling them is waiting for the condition (the
# C client's own, as a C program cannot use the C++ one).
CONDITION_WAITS = {"wait_until", "recorded_for"}

WAIT_OBJECT = r"[\w\]\[]+(?:\.|->)"
NATIVE_RULES = [
    (re.compile("|".join([
        r"\bsleep_for\s*\(", r"\bsleep_until\s*\(", r"\b[mu]sleep\s*\(", r"\bnanosleep\s*\(", r"\bq[Ss]leep\s*\(",
        r"\bQThread::sleep\s*\(", r"\bsleep\s*\(\s*\d", r"\bqWait\s*\("])), "a pause for a time"),
    (re.compile(r"\bsingleShot\s*\(\s*(?!0\s*,)[^,\s]"), "a timer that stands for long enough"),
    (re.compile(r"(?:waitFor|wait_until|qWaitFor)\s*\(\s*\[[^\]]*\]\s*(?:\(\s*\))?\s*\{\s*return\s+false\s*;\s*\}"),
     "a condition that never holds"),
    (re.compile(r"\b(?:EXPECT|ASSERT)_FALSE\s*\(\s*" + WAIT_OBJECT + r"wait\s*\(|!\s*" + WAIT_OBJECT + r"wait\s*\(\s*\w"
                r"|\bwait_(?:for|until)\s*\(.*(?:future_status|cv_status)::timeout"),
     "a wait that is expected to run out"),
    (re.compile(r"^\s*" + WAIT_OBJECT + r"wait\s*\(\s*[\w:]+(?:\s*\*\s*\w+)?\s*\)\s*;"),
     "a wait whose outcome is ignored"),
    (re.compile(r"\b(?:while|for)\s*\(.*(?:\bnow\s*\(\s*\)|\belapsed\s*\(|\bhasExpired\s*\(|\bremainingTime\w*\s*\()"),
     "a loop that watches a clock"),
    # In a string: a command a test hands to a shell ("kill -STOP 12; sleep 5; kill -CONT 12").
    (re.compile(r'"(?:[^"\\]|\\.)*?(?<![\w/-])sleep\s+[%$\d]'), "a shell's pause for a time"),
]
# A wait for a condition, from its condition's opening bracket, and a clock read inside that condition (a time
# elapsed, the time now, a count of seconds): a wait until a clock reads so much is a pause for that time.
CONDITION_WAIT = re.compile(r"\b(?:wait_until|waitUntil|waitFor|qWaitFor)\s*\(\s*\[")
CLOCK_READING = re.compile(r"\bhasExpired\s*\(|\b(?:now|\w*elapsed|nsecsElapsed|remainingTime\w*|msecsSinceReference|"
                           r"currentMSecsSinceEpoch|\w*seconds)\s*\(\s*\)")
# A timer started with a delay worked out at run time: in files that use QTimer.
VARIABLE_TIMER = (re.compile(r"(?:\.|->)\s*(?:start|setInterval)\s*\(\s*[A-Za-z_(]"), "a timer of a variable delay")
SCRIPT_RULES = [(re.compile(r"\bsleep\s*\(|(?:^|[;&|(]|\bthen|\bdo)\s*sleep\s+\S|\bsetTimeout\s*\("),
                 "a pause for a time")]
# A condition-variable wait given a lock and a time but no condition.
UNCONDITIONAL = re.compile(r"(?:\.|->)\s*wait_(?:for|until)\s*\(")
DEFINITION = re.compile(r"^\s*(?:[\w:<>*&]+\s+)+([A-Za-z_]\w*)\s*\(")
NOT_A_DEFINITION = {"return", "else", "new", "delete", "throw", "co_return", "case"}


def arguments(line, start):
    """The number of arguments of the call whose opening parenthesis is at `start`, or None when the call
    continues on the next line."""
    depth, count, empty = 0, 1, True
    for char in line[start:]:
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
            if depth == 0:
                return 0 if empty else count
        elif char == "," and depth == 1:
            count += 1
        elif not char.isspace() and depth >= 1:
            empty = False
    return None


def exceptions(root):
    """(path, text, reason) for each listed exception; comment and empty lines are skipped."""
    listed = []
    for line in (root / EXCEPTIONS).read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        path, text, reason = (field.strip() for field in line.split("\t"))
        listed.append((path, text, reason))
    return listed


def test_files(root):
    for path in sorted((root / "tests").rglob("*")):
        if path.is_file() and path.suffix in NATIVE | SCRIPTS:
            yield path, path.read_text(encoding="utf-8", errors="replace").splitlines()


def native_reason(line, uses_qtimer, helpers):
    for pattern, reason in NATIVE_RULES + ([VARIABLE_TIMER] if uses_qtimer else []):
        if pattern.search(line):
            return reason
    for match in UNCONDITIONAL.finditer(line):
        if arguments(line, match.end() - 1) == 2:
            return "a condition-variable wait with no condition"
    for name in helpers:
        if re.search(r"(?<![\w.>:])(?:[\w:]+::)?" + re.escape(name) + r"\s*\(", line) and \
                not DEFINITION.match(line):
            return f"{name} pauses for a time"
    return None


def clock_conditions(lines):
    """The numbers (1-based) of the lines where the condition of a wait reads a clock."""
    text = "\n".join(lines)
    found = set()
    for wait in CONDITION_WAIT.finditer(text):
        start = text.find("{", wait.end())
        if start < 0:
            continue
        depth, end = 0, len(text)
        for at in range(start, len(text)):
            depth += {"{": 1, "}": -1}.get(text[at], 0)
            if depth == 0:
                end = at
                break
        for reading in CLOCK_READING.finditer(text, start, end):
            found.add(text.count("\n", 0, reading.start()) + 1)
    return found


def enclosing_function(lines, number):
    """The name of the function whose definition holds line `number` (1-based): the nearest definition above."""
    for line in reversed(lines[:number]):
        match = DEFINITION.match(line)
        if match and match.group(1) not in NOT_A_DEFINITION and not line.lstrip().startswith(tuple(NOT_A_DEFINITION)):
            return match.group(1)
    return None


def pausing_helpers(files, listed):
    """The helpers that hold a listed pause themselves; a call of one pauses as much as the pause inside it."""
    helpers = set()
    for path, lines in files.items():
        if pathlib.PurePosixPath(path).suffix not in NATIVE:
            continue
        for number, line in enumerate(lines, 1):
            if any(entry[0] == path and entry[1] in line for entry in listed) and \
                    native_reason(line, False, set()) is not None:
                name = enclosing_function(lines, number)
                if name and name not in CONDITION_WAITS:
                    helpers.add(name)
    return helpers


def waits(root, listed):
    """path, line number, text and reason of every fixed wait under tests/."""
    files = {path.relative_to(root).as_posix(): lines for path, lines in test_files(root)}
    helpers = pausing_helpers(files, listed)
    for path, lines in files.items():
        native = pathlib.PurePosixPath(path).suffix in NATIVE
        uses_qtimer = native and any("QTimer" in line for line in lines)
        clocks = clock_conditions(lines) if native else set()
        for number, line in enumerate(lines, 1):
            if native:
                reason = native_reason(line, uses_qtimer, helpers) or \
                    ("a wait until a clock reads a time" if number in clocks else None)
            else:
                reason = next((reason for pattern, reason in SCRIPT_RULES if pattern.search(line)), None)
            if reason:
                yield path, number, line.strip(), reason


def check(root):
    listed = exceptions(root)
    problems = []
    if len(listed) > MOST_EXCEPTIONS:
        problems.append(f"{EXCEPTIONS}: {len(listed)} exceptions; at most {MOST_EXCEPTIONS}")
    used = set()
    for path, number, text, reason in waits(root, listed):
        allowed = [entry for entry in listed if entry[0] == path and entry[1] in text]
        if allowed:
            used.update(allowed)
            continue
        problems.append(f"{path}:{number}: {text}: {reason}; wait for the condition this stands for")
    for entry in listed:
        if entry not in used:
            problems.append(f"{EXCEPTIONS}: {entry[0]}: no line holds {entry[1]!r}; remove the exception")
    return problems


if __name__ == "__main__":
    sys.exit(run(check))
