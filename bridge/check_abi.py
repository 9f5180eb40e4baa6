#!/usr/bin/env python3
"""Fails when the C interface changed in a way an existing caller would call wrongly while its version
(MINUTARI_CORE_ABI_VERSION) stayed the same.

The interface as callers link against it - each function's result and argument types, each record's name,
each structure's field types in order - is kept in bridge/minutari_core.abi for the version it belongs to.
The check reads the same from bridge/include/minutari_core.h and compares:
  - a function or type removed, a result, argument or layout changed, at the same version: bump the version
    ("abi" in bridge/interface.table), run bridge/generate.py, then refresh the snapshot;
  - another version than the snapshot's, or only new functions and types: refresh the snapshot.
With --library, the built library's SONAME must carry the header's version.

  bridge/check_abi.py [--header H] [--snapshot S] [--library L]   check
  bridge/check_abi.py --refresh                                  write the snapshot from the header
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path

BRIDGE = Path(__file__).resolve().parent
HEADER = BRIDGE / "include" / "minutari_core.h"
SNAPSHOT = BRIDGE / "minutari_core.abi"
REFRESH = "python3 bridge/check_abi.py --refresh"

VERSION = re.compile(r"^#define MINUTARI_CORE_ABI_VERSION (\d+)$", re.MULTILINE)
STRUCTURE = re.compile(r"typedef struct (\w+) \{(.*?)\} (\w+);")
OPAQUE = re.compile(r"typedef struct (\w+) (\w+);")
FUNCTION = re.compile(r"([\w ]+?\**) ?\b(\w+)\(([^()]*)\)")


def tight(text):
    """A type written one way: "CoreString *" -> "CoreString*"."""
    return re.sub(r"\s*\*\s*", "*", text.strip())


def type_of(declaration):
    """A declaration's type without its name: "const uint8_t *ptr" -> "const uint8_t*"."""
    text = tight(declaration)
    if text == "void":
        return text
    match = re.fullmatch(r"(.*?[\w*])\s*\b\w+", text)
    if not match:
        raise ValueError(f"cannot read a declaration: {declaration!r}")
    return match[1].strip()


def interface(header_text):
    """The header's version and its interface: {name: normalised declaration}."""
    version = VERSION.search(header_text)
    if not version:
        raise ValueError("the header defines no MINUTARI_CORE_ABI_VERSION")
    text = re.sub(r"/\*.*?\*/", " ", header_text, flags=re.DOTALL)
    text = re.sub(r"//[^\n]*", " ", text)
    text = "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("#"))
    text = re.sub(r"\s+", " ", text.replace('extern "C" {', " "))
    declarations = {}
    for name, body, alias in STRUCTURE.findall(text):
        fields = "; ".join(type_of(field) for field in body.split(";") if field.strip())
        declarations[alias] = f"struct {name} {{ {fields} }}"
    text = STRUCTURE.sub(" ", text)
    for name, alias in OPAQUE.findall(text):
        declarations[alias] = f"struct {name}"
    text = OPAQUE.sub(" ", text)
    *functions, rest = text.split(" MINUTARI_NOEXCEPT;")
    for function in functions:
        match = FUNCTION.fullmatch(function.strip())
        if not match:
            raise ValueError(f"cannot read a function: {function.strip()}")
        result, name, params = match.groups()
        arguments = ", ".join(type_of(param) for param in params.split(",") if param.strip())
        declarations[name] = f"{tight(result)} {name}({arguments})"
    if rest.replace("}", " ").strip():
        raise ValueError(f"cannot read the header's end: {rest.strip()[:80]}")
    return int(version[1]), declarations


def snapshot_text(version, declarations):
    lines = [f"# The C interface at MINUTARI_CORE_ABI_VERSION {version}, written by {REFRESH}.",
             f"version {version}"]
    lines += [f"{name}: {declarations[name]}" for name in sorted(declarations)]
    return "\n".join(lines) + "\n"


def read_snapshot(text):
    version, declarations = None, {}
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        if line.startswith("version "):
            version = int(line.split()[1])
        else:
            name, declaration = line.split(": ", 1)
            declarations[name] = declaration
    return version, declarations


def problems(header_text, snapshot):
    """What is wrong between the header and the snapshot's text; empty when they agree."""
    version, current = interface(header_text)
    kept_version, kept = read_snapshot(snapshot)
    if version != kept_version:
        return [f"MINUTARI_CORE_ABI_VERSION is {version} but the snapshot is of version {kept_version}: "
                f"refresh it with {REFRESH}"]
    changed = [f"  {name}: was {kept[name]}, now {current.get(name, 'removed')}"
               for name in sorted(kept) if current.get(name) != kept[name]]
    if changed:
        return [f"the C interface changed incompatibly at MINUTARI_CORE_ABI_VERSION {version}:", *changed,
                "raise \"abi\" in bridge/interface.table, run bridge/generate.py, then refresh the snapshot "
                f"with {REFRESH}"]
    added = sorted(set(current) - set(kept))
    if added:
        return [f"new in the C interface (compatible, the version stays): {', '.join(added)}; "
                f"refresh the snapshot with {REFRESH}"]
    return []


def soname(library):
    dynamic = subprocess.run(["readelf", "-d", str(library)], check=True, capture_output=True, text=True).stdout
    match = re.search(r"\(SONAME\)\s+Library soname: \[(.+)\]", dynamic)
    return match[1] if match else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--header", type=Path, default=HEADER)
    parser.add_argument("--snapshot", type=Path, default=SNAPSHOT)
    parser.add_argument("--library", type=Path)
    parser.add_argument("--refresh", action="store_true")
    options = parser.parse_args()
    header_text = options.header.read_text()
    if options.refresh:
        options.snapshot.write_text(snapshot_text(*interface(header_text)))
        return 0
    found = problems(header_text, options.snapshot.read_text() if options.snapshot.exists() else "")
    if options.library:
        version, _ = interface(header_text)
        expected = f"libminutari_core.so.{version}"
        actual = soname(options.library)
        if actual != expected:
            found.append(f"{options.library} has the SONAME {actual}, not {expected}")
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
