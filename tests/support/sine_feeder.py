#!/usr/bin/python3
"""Writes a 440 Hz sine (amplitude 0.5, mono 32-bit float) into the fifo of a pipe source until the source goes.

PipeWire's own test tone stalls once its stream has been stopped and started again (0.3.65), so on PipeWire
the tests' sine sources are pipe sources fed by this. The source reads at the rate of its clock, and a full
fifo makes this wait, so the tone needs no pacing here.
Usage: sine_feeder.py FIFO RATE
"""
import math
import struct
import sys

fifo, rate = sys.argv[1], int(sys.argv[2])
# One second holds 440 whole periods, so repeating it keeps the phase.
second = struct.pack(f"<{rate}f", *(0.5 * math.sin(2 * math.pi * 440 * i / rate) for i in range(rate)))
try:
    with open(fifo, "wb", buffering=0) as out:
        while True:
            out.write(second)
except BrokenPipeError:
    pass
