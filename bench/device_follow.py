#!/usr/bin/env python3
"""How long a recording goes without its device when the device disappears.

Runs the built application's automatic recording (microphone and system audio) against the audio server in
PULSE_SERVER (scripts/services.sh start_pulse), on a microphone and an output of its own. Once both tracks
are being written it unloads the microphone's source, as unplugging it does, and times until the
application says it records from the next input; then it unloads the captured output and times until the
system tap is attached to the next one. The times run from the unload command to the log line, so they
include the command's own start. Prints the median over the runs.

Usage: bash -c 'source scripts/services.sh; trap stop_services EXIT; start_pulse; bench/device_follow.py [runs]'
"""
import os
import queue
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from kill_loss import APP, recording_paths, wav_seconds

MICROPHONE_FOLLOWED = "microphone lost; recording from"
OUTPUT_FOLLOWED = "system tap re-attached"


def pactl(*arguments):
    return subprocess.run(["pactl", *arguments], check=True, capture_output=True, text=True).stdout.strip()


class LogLines:
    """The application's log, line by line as it arrives."""

    def __init__(self, stream):
        self._lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self._lines.put((time.monotonic(), line))

    def wait_for(self, text, limit=30.0):
        """When the first line holding `text` arrived from now on."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            try:
                arrived, line = self._lines.get(timeout=0.1)
            except queue.Empty:
                continue
            self.seen.append(line)
            if text in line:
                return arrived
        raise RuntimeError(f"no log line with {text!r} in:\n" + "".join(self.seen[-30:]))


def wait_for_tracks(database):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        paths = recording_paths(database)
        if paths and all((wav_seconds(path) or 0.0) > 0.5 for path in paths):
            return
        time.sleep(0.05)
    raise RuntimeError("the recording did not start")


def one_run():
    """Seconds from the microphone's unload to its follower, and from the output's unload to the re-attached tap."""
    # Devices that deliver at a device's pace; the replacements are there before, as a second device is.
    microphone = pactl("load-module", "module-null-source", "source_name=bench_headset")
    pactl("load-module", "module-null-source", "source_name=bench_laptop")
    output = pactl("load-module", "module-null-sink", "sink_name=bench_headphones")
    pactl("set-default-source", "bench_headset")
    pactl("set-default-sink", "bench_headphones")
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   QT_QPA_PLATFORM="offscreen", MNUTA_AUTO_BOTH_TEST="600", MNUTA_NO_TRANSCRIBE="1",
                   MNUTA_NO_DETECTOR="1", MNUTA_SKIP_ONBOARDING="1")
        app = subprocess.Popen([APP], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        log = LogLines(app.stdout)
        try:
            wait_for_tracks(os.path.join(home, "data", "Minutari", "db.sqlite"))
            unloaded = time.monotonic()
            pactl("unload-module", microphone)
            pactl("set-default-source", "bench_laptop")
            microphone_gap = log.wait_for(MICROPHONE_FOLLOWED) - unloaded
            unloaded = time.monotonic()
            pactl("unload-module", output)
            output_gap = log.wait_for(OUTPUT_FOLLOWED) - unloaded
            return microphone_gap, output_gap
        finally:
            app.kill()
            app.wait()
            for module in pactl("list", "short", "modules").splitlines():
                if "bench_" in module:
                    subprocess.run(["pactl", "unload-module", module.split("\t")[0]], check=False)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    gaps = {"microphone unloaded → recording from the next input": [],
            "captured output unloaded → tap re-attached": []}
    for run in range(runs):
        microphone, output = one_run()
        gaps["microphone unloaded → recording from the next input"].append(microphone)
        gaps["captured output unloaded → tap re-attached"].append(output)
        print(f"run {run + 1}: microphone {microphone * 1000:.0f} ms, output {output * 1000:.0f} ms", flush=True)
    for what, values in gaps.items():
        print(f"{what}: median {statistics.median(values) * 1000:.0f} ms, max {max(values) * 1000:.0f} ms over {runs} runs")


if __name__ == "__main__":
    main()
