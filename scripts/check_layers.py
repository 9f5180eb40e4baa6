#!/usr/bin/env python3
"""Fails when an include crosses the layers: the application reaching past the bridge's public header into the
bridge's internals or the core, a core module including one above it, two modules of one layer including each
other, or files including each other in a circle. Includes are followed as the compiler finds them, relative to
the including file first, so "../interface/x.hpp" counts as much as "core/interface/x.hpp". Prints every
offending include as path:line: text."""
import os
import pathlib
import re
import sys

from check_runner import run

# The core's modules from the bottom up, as design/architecture.md orders them; modules on one line form one
# layer and may include each other, as long as they do not do so both ways. "" is the top of core/ (errors,
# logger, paths, settings, HTTP, ...).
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

# What the application may include of the bridge: the C header and the C++ wrappers over it, and only in its
# side of the bridge, which turns every result into Qt values.
BRIDGE_PUBLIC = {"bridge/include/minutari_core.h", "bridge/generated/minutari_core.hpp"}
APP_BRIDGE = "app/bridge/"
# The folders the build searches for included files, after the including file's own.
INCLUDE_FOLDERS = ["", "bridge/include", "bridge/generated"]
SCANNED = ("app", "bridge", "core", "mcp")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".c", ".cc", ".cpp", ".h", ".hpp", ".inc"}


def includes(path):
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1) == '"', match.group(2)


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in SOURCES and p.is_file())


def resolve(root, path, quoted, target):
    """The included file as a path relative to the root, the way the compiler finds it: beside the including
    file first (quoted includes only), then in the build's include folders; the text itself when none holds it."""
    candidates = [path.parent / target] if quoted else []
    candidates += [root / folder / target for folder in INCLUDE_FOLDERS]
    for candidate in candidates:
        if candidate.is_file():
            relative = pathlib.PurePosixPath(os.path.relpath(candidate, root))
            return None if relative.parts[0] == ".." else relative.as_posix()
    return pathlib.PurePosixPath(os.path.normpath(target)).as_posix()


def core_module(relative):
    """The module of a path under core/: its first folder, or "" for a file at the top."""
    parts = pathlib.PurePosixPath(relative).parts
    return parts[1] if len(parts) > 2 else ""


def include_graph(root):
    """Every scanned file with its includes: {file: [(line, text, included file)]}."""
    graph = {}
    for folder in SCANNED:
        for path in sources(root / folder):
            edges = []
            for number, quoted, target in includes(path):
                used = resolve(root, path, quoted, target)
                if used is not None:
                    edges.append((number, target, used))
            graph[path.relative_to(root).as_posix()] = edges
    return graph


def circles(nodes, edges_of):
    """The groups of nodes that reach each other (Tarjan's strongly connected components), each sorted; a node
    that reaches itself counts as a group of one."""
    index, low, stack, on_stack, found, counter = {}, {}, [], set(), [], [0]

    def visit(start):
        work = [(start, iter(edges_of(start)))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, pending = work[-1]
            step = next(pending, None)
            if step is not None:
                if step not in index:
                    index[step] = low[step] = counter[0]
                    counter[0] += 1
                    stack.append(step)
                    on_stack.add(step)
                    work.append((step, iter(edges_of(step))))
                elif step in on_stack:
                    low[node] = min(low[node], index[step])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1 or node in edges_of(node):
                    found.append(sorted(group))

    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return found


def app_problems(graph):
    problems = []
    for relative, edges in graph.items():
        if not relative.startswith("app/"):
            continue
        for number, target, used in edges:
            if used.startswith(("core/", "mcp/")):
                problems.append(f"{relative}:{number}: {target}: "
                                "the application reaches the core only through the bridge")
            elif used.startswith("bridge/") and used not in BRIDGE_PUBLIC:
                problems.append(f"{relative}:{number}: {target}: the bridge's internals are its own; "
                                "the application includes only its public header")
            elif used in BRIDGE_PUBLIC and not relative.startswith(APP_BRIDGE):
                problems.append(f"{relative}:{number}: {target}: only {APP_BRIDGE} includes the bridge's header; "
                                "the rest of the application takes Qt values from it")
    return problems


def core_problems(graph, layer_of):
    problems = []
    module_edges = {}
    for relative, edges in graph.items():
        if not relative.startswith("core/"):
            continue
        module = core_module(relative)
        if module not in layer_of:
            problems.append(f"{relative}: module {module!r} has no layer")
            continue
        for number, target, used in edges:
            if used.startswith(("app/", "bridge/", "mcp/")):
                problems.append(f"{relative}:{number}: {target}: the core never includes what is built on it")
            elif used.startswith("core/"):
                other = core_module(used)
                if layer_of.get(other, len(CORE_LAYERS)) > layer_of[module]:
                    problems.append(f"{relative}:{number}: {target}: {module or 'core'} is below {other}")
                elif other != module and other in layer_of:
                    module_edges.setdefault(module, {}).setdefault(other, f"{relative}:{number}")
    for group in circles(module_edges, lambda module: module_edges.get(module, {})):
        where = ", ".join(f"{module_edges[a][b]} ({a or 'core'} → {b or 'core'})"
                          for a in group for b in module_edges.get(a, {}) if b in group)
        problems.append(f"core modules {', '.join(m or 'core' for m in group)} include each other: {where}")
    return problems


def cycle_problems(graph):
    targets = {relative: [used for _, _, used in edges if used in graph] for relative, edges in graph.items()}
    return [f"{group[0]}: these files include each other: {' ↔ '.join(group)}"
            for group in circles(graph, lambda relative: targets[relative])]


def check(root):
    layer_of = {module: rank for rank, layer in enumerate(CORE_LAYERS) for module in layer}
    graph = include_graph(root)
    return app_problems(graph) + core_problems(graph, layer_of) + cycle_problems(graph)


if __name__ == "__main__":
    sys.exit(run(check))
