#!/usr/bin/env python3
"""Every text argument of every interface function, as bridge/interface.table lists them, refuses bytes
that are not UTF-8 before the core sees them: a call that would store such a text answers as a refused call
and says which argument it was; a path argument, the name of a file, keeps whatever bytes it has. The lists
come from the table, so a function added there is checked too.

  text_arguments_test.py <libminutari_core.so>
"""
import ctypes
import os
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bridge"))
import generate  # noqa: E402

LIBRARY = None  # set from the command line
ILL_FORMED = {
    "stray byte": b"Bad \x99\xfe text",
    "overlong slash": b"a\xc0\xafb",
    "surrogate": b"a\xed\xa0\x80b",
    "past U+10FFFF": b"\xf4\x90\x80\x80",
}
SCALARS = {"i64": ctypes.c_int64, "u32": ctypes.c_uint32, "u8": ctypes.c_uint8, "bool": ctypes.c_bool,
           "f32": ctypes.c_float}


class CoreStr(ctypes.Structure):
    _fields_ = [("ptr", ctypes.POINTER(ctypes.c_uint8)), ("len", ctypes.c_size_t)]


class TextArguments(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.TemporaryDirectory()
        os.environ["XDG_DATA_HOME"] = cls.home.name
        os.environ["XDG_CACHE_HOME"] = cls.home.name
        cls.core = ctypes.CDLL(LIBRARY)
        cls.core.CoreString_new_with_str.argtypes = [CoreStr]
        cls.core.CoreString_new_with_str.restype = ctypes.c_void_p
        cls.core.CoreString_as_str.argtypes = [ctypes.c_void_p]
        cls.core.CoreString_as_str.restype = CoreStr
        for name in ("CoreString_free", "CoreResult_free"):
            getattr(cls.core, name).argtypes = [ctypes.c_void_p]
        cls.core.CoreResult_ok.argtypes = [ctypes.c_void_p]
        cls.core.CoreResult_ok.restype = ctypes.c_bool
        cls.core.CoreResult_message.argtypes = [ctypes.c_void_p]
        cls.core.CoreResult_message.restype = ctypes.c_void_p
        _, cls.functions, _ = generate.parse(ROOT / "bridge" / "interface.table")

    @classmethod
    def tearDownClass(cls):
        cls.home.cleanup()

    def text(self, data):
        buffer = (ctypes.c_uint8 * max(len(data), 1)).from_buffer_copy(data or b"\0")
        return self.core.CoreString_new_with_str(CoreStr(buffer, len(data)))

    def read(self, handle):
        view = self.core.CoreString_as_str(handle)
        data = ctypes.string_at(view.ptr, view.len) if view.len else b""
        self.core.CoreString_free(handle)
        return data.decode()

    def call(self, function, bad_argument, bad_bytes):
        """Calls `function` with `bad_bytes` for one text argument and fitting values for the others; gives
        what it wrote to standard error and its CoreResult's (ok, message), or None for another result."""
        exported = getattr(self.core, function.name)
        arguments, types = [], []
        for kind, name in function.args:
            if kind in generate.TEXT_ARGS:
                data = bad_bytes if name == bad_argument else (b"/nowhere/x" if kind == "path" else b"x")
                arguments.append(self.text(data))
                types.append(ctypes.c_void_p)
            else:
                arguments.append(SCALARS[kind](0))
                types.append(SCALARS[kind])
        exported.argtypes = types
        exported.restype = ctypes.c_void_p
        with tempfile.TemporaryFile() as captured:
            sys.stderr.flush()
            saved = os.dup(2)
            os.dup2(captured.fileno(), 2)
            try:
                result = exported(*arguments)
            finally:
                os.dup2(saved, 2)
                os.close(saved)
            captured.seek(0)
            written = captured.read().decode(errors="replace")
        if function.result not in generate.RESULTS:
            return written, None
        outcome = (self.core.CoreResult_ok(result), self.read(self.core.CoreResult_message(result)))
        self.core.CoreResult_free(result)
        return written, outcome

    def test_every_text_argument_refuses_ill_formed_utf8(self):
        checked = [(function, name) for function in self.functions for kind, name in function.args if kind == "text"]
        self.assertTrue(checked, "the table lists no text argument")
        for function, argument in checked:
            for what, bad in ILL_FORMED.items():
                with self.subTest(function=function.name, argument=argument, bytes=what):
                    written, outcome = self.call(function, argument, bad)
                    self.assertIn(f"minutari: {function.name}: argument {argument}: text that is not UTF-8", written)
                    if outcome is not None:
                        self.assertEqual(outcome, (False, f"text that is not UTF-8 for argument {argument}"))

    def test_every_path_argument_keeps_its_bytes(self):
        checked = [(function, name) for function in self.functions for kind, name in function.args if kind == "path"]
        self.assertTrue(checked, "the table lists no path argument")
        for function, argument in checked:
            with self.subTest(function=function.name, argument=argument):
                written, outcome = self.call(function, argument, b"/nowhere/donn\xe9es.opus")
                self.assertNotIn("text that is not UTF-8", written)
                if outcome is not None:
                    self.assertNotIn("not UTF-8", outcome[1])
        waveform = next(function for function in self.functions if function.name == "waveform_buckets")
        self.assertIn("waveform_buckets failed", self.call(waveform, "track_path", b"/nowhere/donn\xe9es.opus")[0])

    def test_only_the_name_of_a_file_is_a_path(self):
        """A path argument lets through bytes no text may hold, and whatever the core stores of a text it hands
        out again as text: an argument is a path only when it names a file, as its name says (..._path, or the
        destination a call writes), and every argument named so is a path, so that a file's name is never
        refused for its bytes."""
        for function in self.functions:
            for kind, name in function.args:
                if kind not in generate.TEXT_ARGS:
                    continue
                with self.subTest(function=function.name, argument=name):
                    names_a_file = name.endswith("_path") or name == "destination"
                    self.assertEqual(kind, "path" if names_a_file else "text",
                                     f"{function.name}({kind} {name}): a path argument is a file's name")


if __name__ == "__main__":
    LIBRARY = sys.argv.pop(1)
    unittest.main()
