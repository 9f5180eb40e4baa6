#!/usr/bin/python3
"""Writes a Whisper model with the real dimensions of one of our variants and random weights as one ggml file,
the format whisper.cpp loads, so whisper.cpp can be timed beside our engine on models of the same shape.
Compute does not depend on the values of the weights.

    sized_whisper_ggml.py FILE {turbo|large-v3} {q5_0|q8_0|f16}

As whisper.cpp's own conversion and quantisation do: the matrices of the attention and MLP blocks and the token
embedding in the chosen type, convolutions in float16, positional embeddings, norms and biases in float32. The
vocabulary is left out; whisper.cpp names every token itself then.
"""
import struct
import sys

import numpy as np

from sized_whisper_model import AUDIO_LAYERS, HEADS, N_AUDIO_CTX, N_MELS, N_TEXT_CTX, N_VOCAB, TEXT_LAYERS, WIDTH

N_FFT = 201
MAGIC = 0x67676D6C
QUANTISATION_VERSION = 2
# name: (ggml type, file type of the whole model)
TYPES = {"f16": (1, 1), "q8_0": (8, 7), "q5_0": (6, 8)}
F32, F16 = 0, 1
BLOCK = 32
STD = 0.02


class Writer:
    def __init__(self, out, weight_type):
        self.out, self.weight_type = out, weight_type
        self.rng = np.random.default_rng(2026)

    def tensor(self, name, shape, ggml_type):
        """`shape` innermost first, as ggml counts it."""
        encoded = name.encode()
        self.out.write(struct.pack("<iii", len(shape), len(encoded), ggml_type))
        self.out.write(struct.pack(f"<{len(shape)}i", *shape))
        self.out.write(encoded)
        count = int(np.prod(shape))
        self.out.write(self.values(count, ggml_type).tobytes())

    def values(self, count, ggml_type):
        if ggml_type == F32:
            return self.rng.standard_normal(count, dtype=np.float32) * np.float32(STD)
        if ggml_type == F16:
            return (self.rng.standard_normal(count, dtype=np.float32) * np.float32(STD)).astype(np.float16)
        # A block: its scale as float16, then the packed quants, which may be any bits.
        quant_bytes = {8: BLOCK, 6: 4 + BLOCK // 2}[ggml_type]
        blocks = np.empty((count // BLOCK, 2 + quant_bytes), dtype=np.uint8)
        blocks[:, :2] = np.frombuffer(np.float16(STD / 16).tobytes(), dtype=np.uint8)
        blocks[:, 2:] = self.rng.integers(0, 256, size=(blocks.shape[0], quant_bytes), dtype=np.uint8)
        return blocks

    def matrix(self, name, inner, outer):
        self.tensor(name, (inner, outer), self.weight_type)

    def vector(self, name, size):
        self.tensor(name, (size,), F32)

    def block(self, prefix, attentions):
        self.vector(f"{prefix}.mlp_ln.weight", WIDTH)
        self.vector(f"{prefix}.mlp_ln.bias", WIDTH)
        self.matrix(f"{prefix}.mlp.0.weight", WIDTH, 4 * WIDTH)
        self.vector(f"{prefix}.mlp.0.bias", 4 * WIDTH)
        self.matrix(f"{prefix}.mlp.2.weight", 4 * WIDTH, WIDTH)
        self.vector(f"{prefix}.mlp.2.bias", WIDTH)
        for attention in attentions:
            self.vector(f"{prefix}.{attention}_ln.weight", WIDTH)
            self.vector(f"{prefix}.{attention}_ln.bias", WIDTH)
            for part in ("query", "key", "value", "out"):
                self.matrix(f"{prefix}.{attention}.{part}.weight", WIDTH, WIDTH)
                if part != "key":
                    self.vector(f"{prefix}.{attention}.{part}.bias", WIDTH)


def write(path, shape, type_name):
    weight_type, file_type = TYPES[type_name]
    text_layers = TEXT_LAYERS[shape]
    with open(path, "wb") as out:
        out.write(struct.pack("<I", MAGIC))
        out.write(struct.pack("<11i", N_VOCAB, N_AUDIO_CTX, WIDTH, HEADS, AUDIO_LAYERS, N_TEXT_CTX, WIDTH, HEADS,
                              text_layers, N_MELS, QUANTISATION_VERSION * 1000 + file_type))
        out.write(struct.pack("<ii", N_MELS, N_FFT))
        out.write(np.zeros(N_MELS * N_FFT, dtype=np.float32).tobytes())
        out.write(struct.pack("<i", 0))
        writer = Writer(out, weight_type)
        writer.tensor("encoder.positional_embedding", (WIDTH, N_AUDIO_CTX), F32)
        writer.tensor("encoder.conv1.weight", (3, N_MELS, WIDTH), F16)
        writer.tensor("encoder.conv1.bias", (1, WIDTH), F32)
        writer.tensor("encoder.conv2.weight", (3, WIDTH, WIDTH), F16)
        writer.tensor("encoder.conv2.bias", (1, WIDTH), F32)
        writer.vector("encoder.ln_post.weight", WIDTH)
        writer.vector("encoder.ln_post.bias", WIDTH)
        for layer in range(AUDIO_LAYERS):
            writer.block(f"encoder.blocks.{layer}", ["attn"])
        writer.tensor("decoder.positional_embedding", (WIDTH, N_TEXT_CTX), F32)
        writer.matrix("decoder.token_embedding.weight", WIDTH, N_VOCAB)
        writer.vector("decoder.ln.weight", WIDTH)
        writer.vector("decoder.ln.bias", WIDTH)
        for layer in range(text_layers):
            writer.block(f"decoder.blocks.{layer}", ["attn", "cross_attn"])


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[2] not in TEXT_LAYERS or sys.argv[3] not in TYPES:
        sys.exit(__doc__)
    write(sys.argv[1], sys.argv[2], sys.argv[3])
