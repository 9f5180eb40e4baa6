#!/usr/bin/env python3
"""Audio lost per track when the application is killed (SIGKILL) in the middle of a recording.

Runs the built application's automatic recording (microphone and system audio) against the audio server in
PULSE_SERVER (scripts/services.sh start_pulse), kills it at a random moment, and compares, for each live WAV,
the time that passed since its first samples reached the disk with the audio the file holds after the kill.
The difference is what was captured but never written: the writer's buffer and the audio server's. Prints
the median over the runs.

Usage: bash -c 'source scripts/services.sh; trap stop_services EXIT; start_pulse; bench/kill_loss.py [runs]'
"""
import os
import random
import signal
import sqlite3
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = os.environ.get("MINUTARI_APP", os.path.join(ROOT, "build", "dev", "app", "minutari"))
POLL = 0.002


def wav_seconds(path):
    """Seconds of audio in a live WAV from its size and the byte rate in its header; None before any data."""
    try:
        with open(path, "rb") as wav:
            header = wav.read(44)
            size = os.fstat(wav.fileno()).st_size
    except OSError:
        return None
    if len(header) < 44 or size <= 44:
        return None
    byte_rate = struct.unpack_from("<I", header, 28)[0]
    return (size - 44) / byte_rate if byte_rate else None


def recording_paths(database):
    try:
        with sqlite3.connect(f"file:{database}?mode=ro", uri=True, timeout=5) as db:
            row = db.execute("SELECT mic_path, sys_path FROM meetings WHERE status = 'recording'").fetchone()
            return row
    except sqlite3.Error:
        return None


def one_run(seconds_before_kill):
    with tempfile.TemporaryDirectory() as home:
        for folder in ("data", "config", "cache"):
            os.makedirs(os.path.join(home, folder))
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   QT_QPA_PLATFORM="offscreen", MNUTA_AUTO_BOTH_TEST="600", MNUTA_NO_TRANSCRIBE="1",
                   MNUTA_NO_DETECTOR="1", MNUTA_SKIP_ONBOARDING="1")
        app = subprocess.Popen([APP], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        database = os.path.join(home, "data", "Minutari", "db.sqlite")
        try:
            deadline = time.monotonic() + 60
            paths = None
            while paths is None and time.monotonic() < deadline:
                paths = recording_paths(database)
                time.sleep(0.05)
            if paths is None:
                raise RuntimeError("the recording did not start")
            # When each track's first samples reached the disk, and how much they were.
            first = {}
            kill_at = None
            while True:
                now = time.monotonic()
                for path in paths:
                    if path not in first:
                        held = wav_seconds(path)
                        if held is not None:
                            first[path] = (now, held)
                if len(first) == len(paths) and kill_at is None:
                    kill_at = now + seconds_before_kill
                if kill_at is not None and now >= kill_at:
                    killed = time.monotonic()
                    app.send_signal(signal.SIGKILL)
                    break
                time.sleep(POLL)
            app.wait()
            return [((killed - first[p][0]) - (wav_seconds(p) - first[p][1])) * 1000.0 for p in paths]
        finally:
            if app.poll() is None:
                app.kill()
                app.wait()


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    # The microphone: a source that delivers at a device's pace. The test server's sine source hands out its
    # samples in blocks of two seconds, which would measure that source, not the recording.
    module = subprocess.run(["pactl", "load-module", "module-null-source", "source_name=bench_microphone"],
                            check=True, capture_output=True, text=True).stdout.strip()
    subprocess.run(["pactl", "set-default-source", "bench_microphone"], check=True)
    try:
        measure(runs)
    finally:
        subprocess.run(["pactl", "unload-module", module], check=False)


def measure(runs):
    losses = {"microphone": [], "system": []}
    for run in range(runs):
        mic, sys_track = one_run(random.uniform(2.0, 8.0))
        losses["microphone"].append(mic)
        losses["system"].append(sys_track)
        print(f"run {run + 1}: microphone {mic:.0f} ms, system {sys_track:.0f} ms", flush=True)
    for track, values in losses.items():
        print(f"audio lost on kill -9, {track}: median {statistics.median(values):.0f} ms, "
              f"max {max(values):.0f} ms over {runs} kills")


if __name__ == "__main__":
    main()
