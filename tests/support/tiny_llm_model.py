#!/usr/bin/python3
"""Writes a tiny random-weight language model in the GGUF format (llama architecture, byte-level SentencePiece
vocabulary, mean pooling) to the path given as the first argument, with the context length given as the second (512 when absent). Any text tokenises (every byte has a token),
the chat markers of both template families are control tokens, and the replies are random but deterministic.
"""
import struct
import sys

import numpy as np

ALIGNMENT = 32
N_EMBD, N_HEAD, N_HEAD_KV, N_FF, N_LAYER = 32, 4, 2, 64, 2
CONTROL_TOKENS = ["<|im_start|>", "<|im_end|>", "<start_of_turn>", "<end_of_turn>"]

# GGUF value types
UINT32, INT32, FLOAT32, STRING, ARRAY = 4, 5, 6, 8, 9
# token types of the vocabulary
NORMAL, UNKNOWN, CONTROL, BYTE = 1, 2, 3, 6


def gguf_string(text):
    data = text.encode("utf-8")
    return struct.pack("<Q", len(data)) + data


def string_value(text):
    return struct.pack("<I", STRING) + gguf_string(text)


def array_value(kind, values):
    head = struct.pack("<IIQ", ARRAY, kind, len(values))
    if kind == STRING:
        return head + b"".join(gguf_string(v) for v in values)
    return head + struct.pack("<%d%s" % (len(values), {INT32: "i", FLOAT32: "f"}[kind]), *values)


def vocabulary():
    tokens = ["<unk>", "<s>", "</s>"] + ["<0x%02X>" % b for b in range(256)] + CONTROL_TOKENS + ["\u2581"]
    types = [UNKNOWN, CONTROL, CONTROL] + [BYTE] * 256 + [CONTROL] * len(CONTROL_TOKENS) + [NORMAL]
    return tokens, types


def tensors(n_vocab, rng):
    def weights(*shape):
        return (rng.standard_normal(shape) * 0.5).astype(np.float32)

    out = {"token_embd.weight": weights(n_vocab, N_EMBD), "output_norm.weight": np.ones(N_EMBD, np.float32),
           "output.weight": weights(n_vocab, N_EMBD)}
    kv_width = N_EMBD // N_HEAD * N_HEAD_KV
    for layer in range(N_LAYER):
        prefix = "blk.%d." % layer
        out[prefix + "attn_norm.weight"] = np.ones(N_EMBD, np.float32)
        out[prefix + "attn_q.weight"] = weights(N_EMBD, N_EMBD)
        out[prefix + "attn_k.weight"] = weights(kv_width, N_EMBD)
        out[prefix + "attn_v.weight"] = weights(kv_width, N_EMBD)
        out[prefix + "attn_output.weight"] = weights(N_EMBD, N_EMBD)
        out[prefix + "ffn_norm.weight"] = np.ones(N_EMBD, np.float32)
        out[prefix + "ffn_gate.weight"] = weights(N_FF, N_EMBD)
        out[prefix + "ffn_up.weight"] = weights(N_FF, N_EMBD)
        out[prefix + "ffn_down.weight"] = weights(N_EMBD, N_FF)
    return out


def padded(data):
    return data + b"\0" * (-len(data) % ALIGNMENT)


def main(path, n_ctx):
    tokens, types = vocabulary()
    metadata = [
        ("general.architecture", string_value("llama")),
        ("general.name", string_value("tiny")),
        ("general.alignment", struct.pack("<II", UINT32, ALIGNMENT)),
        ("llama.context_length", struct.pack("<II", UINT32, n_ctx)),
        ("llama.embedding_length", struct.pack("<II", UINT32, N_EMBD)),
        ("llama.feed_forward_length", struct.pack("<II", UINT32, N_FF)),
        ("llama.block_count", struct.pack("<II", UINT32, N_LAYER)),
        ("llama.attention.head_count", struct.pack("<II", UINT32, N_HEAD)),
        ("llama.attention.head_count_kv", struct.pack("<II", UINT32, N_HEAD_KV)),
        ("llama.attention.layer_norm_rms_epsilon", struct.pack("<If", FLOAT32, 1e-5)),
        ("llama.rope.dimension_count", struct.pack("<II", UINT32, N_EMBD // N_HEAD)),
        ("llama.pooling_type", struct.pack("<II", UINT32, 1)),
        ("tokenizer.ggml.model", string_value("llama")),
        ("tokenizer.ggml.tokens", array_value(STRING, tokens)),
        ("tokenizer.ggml.scores", array_value(FLOAT32, [0.0] * len(tokens))),
        ("tokenizer.ggml.token_type", array_value(INT32, types)),
        ("tokenizer.ggml.bos_token_id", struct.pack("<II", UINT32, 1)),
        ("tokenizer.ggml.eos_token_id", struct.pack("<II", UINT32, 2)),
        ("tokenizer.ggml.unknown_token_id", struct.pack("<II", UINT32, 0)),
    ]
    weights = tensors(len(tokens), np.random.default_rng(7))

    header = b"GGUF" + struct.pack("<IQQ", 3, len(weights), len(metadata))
    header += b"".join(gguf_string(key) + value for key, value in metadata)
    data = b""
    for name, array in weights.items():
        dims = list(reversed(array.shape))
        header += gguf_string(name) + struct.pack("<I", len(dims)) + struct.pack("<%dQ" % len(dims), *dims)
        header += struct.pack("<IQ", 0, len(data))  # type F32, offset in the data section
        data += padded(array.tobytes())
    with open(path, "wb") as out:
        out.write(padded(header) + data)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 512)
