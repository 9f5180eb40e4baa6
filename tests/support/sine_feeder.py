#!/usr/bin/python3
"""Writes a 440 Hz sine (amplitude 0.5, mono 32-bit float) into the fifo of a pipe source until the source goes.

PipeWire's own test tone stalls once its stream has been stopped and started again (0.3.65), so on PipeWire
the tests' sine sources are pipe sources fed by this. The source reads at the rate of its clock, and a full
fifo makes this wait, so the tone needs no pacing here. PipeWire's pipe source plays silence while its fifo
is empty: "playing" goes to standard output once the tone is in the fifo, and the source counts as plugged in
from then on.
Usage: sine_feeder.py FIFO RATE
"""
import math
import struct
import sys

fifo, rate = sys.argv[1], int(sys.argv[2])
# A tenth of a second holds 44 whole periods, so repeating it keeps the phase; it fits into an empty fifo.
block = struct.pack(f"<{rate // 10}f", *(0.5 * math.sin(2 * math.pi * 440 * i / rate) for i in range(rate // 10)))
try:
    with open(fifo, "wb", buffering=0) as out:
        out.write(block)
        print("playing", flush=True)
        while True:
            out.write(block)
except BrokenPipeError:
    pass
