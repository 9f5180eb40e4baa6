#!/usr/bin/env python3
"""bridge/check_abi.py on copies of the header changed the ways an interface changes: each incompatible
change fails the check until the version is raised and the snapshot refreshed; what leaves every caller
working passes, or asks only for a refresh."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "bridge" / "check_abi.py"
HEADER = (ROOT / "bridge" / "include" / "minutari_core.h").read_text()
FINALIZE = ("SavedTracksFfi *recording_finalize_meeting(CoreString *meeting_id, CoreString *mic_opus_path, "
            "CoreString *sys_opus_path, bool transcribe) MINUTARI_NOEXCEPT;")
CORE_STR = "typedef struct CoreStr {\n  const uint8_t *ptr;\n  size_t len;\n} CoreStr;"
VERSION = "#define MINUTARI_CORE_ABI_VERSION "


def changed(text, old, new):
    assert old in text, old
    return text.replace(old, new)


def version_of(text):
    return int(text.split(VERSION, 1)[1].split()[0])


def bumped(text):
    version = version_of(text)
    return changed(text, f"{VERSION}{version}\n", f"{VERSION}{version + 1}\n")


class CheckAbi(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.snapshot = Path(self.folder.name) / "minutari_core.abi"
        self.header = Path(self.folder.name) / "minutari_core.h"
        self.run_check(HEADER, "--refresh")

    def tearDown(self):
        self.folder.cleanup()

    def run_check(self, header_text, *options):
        self.header.write_text(header_text)
        return subprocess.run([sys.executable, str(CHECK), "--header", str(self.header), "--snapshot",
                               str(self.snapshot), *options], capture_output=True, text=True)

    def assert_fails(self, header_text, *said):
        checked = self.run_check(header_text)
        self.assertEqual(checked.returncode, 1, checked.stderr)
        for words in said:
            self.assertIn(words, checked.stderr)

    def test_the_interface_as_taken_passes(self):
        checked = self.run_check(HEADER)
        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_an_incompatible_change_at_the_same_version_fails_and_says_to_bump_and_refresh(self):
        cases = {
            "result type": changed(HEADER, FINALIZE, FINALIZE.replace("SavedTracksFfi *", "CoreResult *")),
            "argument added": changed(HEADER, FINALIZE, FINALIZE.replace("bool transcribe", "bool transcribe, bool x")),
            "argument removed": changed(HEADER, FINALIZE, FINALIZE.replace(", bool transcribe", "")),
            "argument type": changed(HEADER, FINALIZE, FINALIZE.replace("bool transcribe", "uint8_t transcribe")),
            "function removed": changed(HEADER, FINALIZE, ""),
            "structure layout": changed(HEADER, CORE_STR, CORE_STR.replace("size_t len", "uint32_t len")),
            "structure field added": changed(HEADER, CORE_STR, CORE_STR.replace("size_t len;", "size_t len;\n  bool owned;")),
        }
        for name, header_text in cases.items():
            with self.subTest(name):
                self.assert_fails(header_text, "recording_finalize_meeting" if "function" in name or "argument" in name
                                  or "result" in name else "CoreStr", 'raise "abi"', "check_abi.py --refresh")

    def test_a_bump_needs_the_refreshed_snapshot_and_then_passes(self):
        header_text = bumped(changed(HEADER, FINALIZE, FINALIZE.replace(", bool transcribe", "")))
        self.assert_fails(header_text, "check_abi.py --refresh")
        self.run_check(header_text, "--refresh")
        checked = self.run_check(header_text)
        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_a_new_function_keeps_the_version_but_asks_for_a_refresh(self):
        header_text = changed(HEADER, FINALIZE, FINALIZE + "\nbool recording_is_paused(void) MINUTARI_NOEXCEPT;")
        self.assert_fails(header_text, "recording_is_paused", "the version stays", "check_abi.py --refresh")

    def test_names_comments_and_spacing_are_no_change(self):
        header_text = changed(HEADER, FINALIZE, "/* saved */ SavedTracksFfi*  recording_finalize_meeting(CoreString* id,"
                              " CoreString *mic, CoreString *sys, bool queue) MINUTARI_NOEXCEPT;")
        checked = self.run_check(header_text)
        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_a_header_without_a_version_is_refused(self):
        checked = self.run_check(changed(HEADER, VERSION, "#define MINUTARI_CORE_VERSION "))
        self.assertNotEqual(checked.returncode, 0)
        self.assertIn("MINUTARI_CORE_ABI_VERSION", checked.stderr)


if __name__ == "__main__":
    unittest.main()
