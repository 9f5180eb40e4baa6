#!/usr/bin/env python3
"""The test services' wait (scripts/services.sh) outlasts what a busy machine takes and, when a service never
answers, says which one, what was waited for and how long."""
import pathlib
import subprocess
import tempfile
import unittest

SERVICES = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "services.sh"


def wait_in_bash(script: str) -> subprocess.CompletedProcess:
    return subprocess.run(["bash", "-c", f"source {SERVICES}\n{script}"], capture_output=True, text=True, timeout=300)


class ServicesWait(unittest.TestCase):
    def test_a_service_answering_past_ten_seconds_is_waited_for(self):
        with tempfile.TemporaryDirectory() as folder:
            # Answers at its 120th look, 12 s of looks every 0.1 s: past the ten seconds openbox once overran.
            counter = pathlib.Path(folder) / "looks"
            answer = f'n=$(($(cat {counter} 2>/dev/null || echo 0) + 1)); echo $n > {counter}; [ $n -ge 120 ]'
            waited = wait_in_bash(f"wait_until slowpoke 'its 120th look' /dev/null sh -c '{answer}'")
            self.assertEqual(waited.returncode, 0, waited.stderr)
            self.assertEqual(counter.read_text().strip(), "120")

    def test_a_service_that_never_answers_is_named_with_what_was_waited_for_and_its_log(self):
        with tempfile.TemporaryDirectory() as folder:
            log = pathlib.Path(folder) / "service.log"
            log.write_text("cannot open display\n")
            waited = wait_in_bash(f"services_patience=1 wait_until openbox 'its check window' {log} false")
            self.assertEqual(waited.returncode, 1)
            self.assertEqual(waited.stderr,
                             "test services: openbox did not start: waited 1 s for its check window\n"
                             "cannot open display\n")


if __name__ == "__main__":
    unittest.main()
