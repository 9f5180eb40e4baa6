#!/usr/bin/env python3
"""Time from the application's start to a recovered meeting being listed, for a recording of one hour that
an earlier run left behind (its live WAV files with header sizes of 0, its meeting row still "recording").

Usage: bash -c 'source scripts/services.sh; trap stop_services EXIT; start_pulse; bench/recovery_time.py [minutes]'
"""
import math
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = os.environ.get("MINUTARI_APP", os.path.join(ROOT, "build", "dev", "app", "minutari"))


def live_wav(path, channels, seconds):
    """A 48 kHz 16-bit WAV as a killed recorder leaves it: sizes 0, then the samples (a sweeping tone)."""
    header = b"RIFF" + struct.pack("<I", 0) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, channels, 48000, 48000 * channels * 2, channels * 2, 16) + b"data" + struct.pack("<I", 0)
    second = bytearray()
    for i in range(48000):
        value = int(8000 * math.sin(2 * math.pi * (220 + (i % 4800) / 20) * i / 48000))
        second += struct.pack("<h", value) * channels
    with open(path, "wb") as wav:
        wav.write(header)
        for _ in range(seconds):
            wav.write(second)


def environment(home):
    return dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                QT_QPA_PLATFORM="offscreen", MNUTA_NO_TRANSCRIBE="1", MNUTA_NO_DETECTOR="1",
                MNUTA_SKIP_ONBOARDING="1")


def status(database, meeting):
    try:
        with sqlite3.connect(f"file:{database}?mode=ro", uri=True, timeout=5) as db:
            row = db.execute("SELECT status FROM meetings WHERE id = ?", (meeting,)).fetchone()
            return row[0] if row else None
    except sqlite3.Error:
        return None


def main():
    minutes = int(sys.argv[1]) if len(sys.argv) > 1 else 60
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR")) as home:
        for folder in ("data", "config", "cache"):
            os.makedirs(os.path.join(home, folder))
        library = os.path.join(home, "data", "Minutari")
        database = os.path.join(library, "db.sqlite")
        # A first start makes the library.
        first = subprocess.Popen([APP], env=environment(home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not os.path.exists(database):
            time.sleep(0.1)
        time.sleep(1)
        first.kill()
        first.wait()

        meeting = str(uuid.uuid4())
        audio = os.path.join(library, "audio")
        os.makedirs(audio, exist_ok=True)
        mic = os.path.join(audio, meeting + ".mic.wav")
        sys_track = os.path.join(audio, meeting + ".sys.wav")
        live_wav(mic, 1, minutes * 60)
        live_wav(sys_track, 2, minutes * 60)
        with sqlite3.connect(database) as db:
            db.execute("INSERT INTO meetings (id, started_at, mic_path, sys_path, status) VALUES (?, ?, ?, ?, 'recording')",
                       (meeting, int(time.time()) - minutes * 60, mic, sys_track))

        started = time.monotonic()
        app = subprocess.Popen([APP], env=environment(home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while status(database, meeting) in ("recording", None):
                time.sleep(0.1)
            elapsed = time.monotonic() - started
        finally:
            app.kill()
            app.wait()
        print(f"recovery of a {minutes}-minute recording: listed {status(database, meeting)} "
              f"{elapsed:.1f} s after the start")


if __name__ == "__main__":
    main()
