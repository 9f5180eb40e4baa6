#!/usr/bin/env python3
"""Fails when an include crosses the layers: the application reaching past the bridge into the core, or a
core module including one above it. Prints every offending include as path:line: text."""
import pathlib
import re
import sys

from check_runner import run

# The core's modules from the bottom up, as design/architecture.md orders them; modules on one line form one
# layer and may include each other. "" is the top of core/ (errors, logger, paths, settings, HTTP, ...).
CORE_LAYERS = [
    [""],
    ["engines", "models"],
    ["db"],
    ["audio"],
    ["capture"],
    ["recording"],
    ["search"],
    ["summarize"],
    ["transcribe"],
    ["transfer", "demo"],
    ["interface"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCES = {".c", ".cc", ".cpp", ".h", ".hpp"}


def includes(path):
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in SOURCES and p.is_file())


def core_module(relative):
    """The module of a path under core/: its first folder, or "" for a file at the top."""
    parts = pathlib.PurePosixPath(relative).parts
    return parts[1] if len(parts) > 2 else ""


def check(root):
    layer_of = {module: rank for rank, layer in enumerate(CORE_LAYERS) for module in layer}
    problems = []
    for path in sources(root / "app"):
        for number, target in includes(path):
            if target.startswith(("core/", "mcp/")):
                problems.append(f"{path.relative_to(root)}:{number}: {target}: "
                                "the application reaches the core only through the bridge")
    for path in sources(root / "core"):
        relative = path.relative_to(root).as_posix()
        module = core_module(relative)
        if module not in layer_of:
            problems.append(f"{relative}: module {module!r} has no layer")
            continue
        for number, target in includes(path):
            if target.startswith(("app/", "bridge/", "mcp/")):
                problems.append(f"{relative}:{number}: {target}: the core never includes what is built on it")
            elif target.startswith("core/"):
                used = core_module(target)
                if layer_of.get(used, len(CORE_LAYERS)) > layer_of[module]:
                    problems.append(f"{relative}:{number}: {target}: {module or 'core'} is below {used}")
    return problems


if __name__ == "__main__":
    sys.exit(run(check))
