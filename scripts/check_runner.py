"""Runs a check of the source tree as a ctest: the tree's root is the first argument (or this repository),
every problem the check returns is printed on a line of its own, and the exit code is 1 when there are any."""
import pathlib
import sys


def run(check):
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0
