#!/usr/bin/python3
"""Writes a Whisper model with the real dimensions of one of our variants and random weights, in the exported
layout of sherpa-onnx (encoder.onnx, decoder.onnx, tokens.txt, and for float32 the external weight files
encoder.weights and decoder.weights), into a folder. Compute does not depend on the values of the weights, so
recognising with it costs what the real model costs.

    sized_whisper_model.py FOLDER {turbo|large-v3} {int8|float32} TOKENS
    sized_whisper_model.py FOLDER script TOKENS

The decoder adds a large bias, looked up by the position of each input token, to one logit, so every window
reads the same TOKENS tokens (timed segments of words, 15 tokens each) and then ends: the number of decoder
steps is fixed, as for speech at a known word rate. The script form rewrites only that table (the small
external file decoder.script), so a pass reading no tokens at all times the encoder alone.

int8 follows the dynamic quantisation that onnxruntime's tools apply to the sherpa-onnx exports: the weights of
every MatMul as int8 with one scale, the activations quantised as they come (DynamicQuantizeLinear and
MatMulInteger); convolutions, embeddings and the output projection stay float32. Debian has no onnxruntime
for Python, so the operators are written here directly.
"""
import base64
import sys
from pathlib import Path

import numpy as np
import onnx
from onnx import TensorProto, helper, mapping, numpy_helper

from tiny_whisper_model import decoder_interface

N_MELS, N_AUDIO_CTX, N_TEXT_CTX, N_VOCAB, WIDTH, HEADS, AUDIO_LAYERS = 128, 1500, 448, 51866, 1280, 20, 32
TEXT_LAYERS = {"turbo": 4, "large-v3": 32}
EOT, SOT, FIRST_LANGUAGE, TRANSLATE, TRANSCRIBE, NO_SPEECH, NO_TIMESTAMPS = 50257, 50258, 50259, 50358, 50359, 50362, 50363
TIMESTAMP_BEGIN = NO_TIMESTAMPS + 1
LANGUAGES = 100
WORDS = 1000  # text tokens 1000..1999 are the words a window reads
WORD_STD = 0.02
SCRIPT_FILE = "decoder.script"


class Tensors:
    """Initializers of one graph; with a weights file, each is written there at once and the graph refers to it."""

    def __init__(self, weights_file, int8):
        self.initializers, self.nodes, self.int8, self.names = [], [], int8, set()
        self.weights = open(weights_file, "wb") if weights_file else None
        self.weights_name = weights_file.name if weights_file else None
        self.rng = np.random.default_rng(2026)

    def add(self, name, array, external_file=None):
        if name in self.names:  # a shared constant
            return name
        self.names.add(name)
        # Small tensors stay in the graph, as exporters keep them: the runtime reads shapes and axes from there.
        if external_file is None and (self.weights is None or array.nbytes < 1024):
            self.initializers.append(numpy_helper.from_array(array, name))
            return name
        tensor = TensorProto(name=name, data_type=mapping.NP_TYPE_TO_TENSOR_TYPE[array.dtype],
                             dims=array.shape, data_location=TensorProto.EXTERNAL)
        if external_file is not None:
            location, offset = external_file.name, 0
            external_file.write_bytes(array.tobytes())
        else:
            offset = -self.weights.tell() % 4096  # aligned, so the runtime may map it
            self.weights.write(b"\0" * offset)
            location, offset = self.weights_name, self.weights.tell()
            self.weights.write(array.tobytes())
        for key, value in (("location", location), ("offset", str(offset)), ("length", str(array.nbytes))):
            entry = tensor.external_data.add()
            entry.key, entry.value = key, value
        self.initializers.append(tensor)
        return name

    def random(self, name, shape, std=WORD_STD):
        return self.add(name, self.rng.standard_normal(shape, dtype=np.float32) * np.float32(std))

    def close(self):
        if self.weights:
            self.weights.close()

    def node(self, op, inputs, output, **attributes):
        self.nodes.append(helper.make_node(op, inputs, [output], name=output, **attributes))
        return output

    def const(self, name, values, dtype=np.int64):
        return self.add(name, np.array(values, dtype=dtype))

    def linear(self, name, x, n_in, n_out, bias=True):
        """x @ W (+ b), with W int8 in the quantised precision."""
        if self.int8:
            weight = self.add(name + ".wq", self.rng.integers(-127, 128, (n_in, n_out), dtype=np.int8))
            weight_scale = np.float32(WORD_STD / 73.0)  # the spread of uniform int8 is about 73
            quantised = [name + ".xq", name + ".xs", name + ".xz"]
            self.nodes.append(helper.make_node("DynamicQuantizeLinear", [x], quantised, name=name + ".xq"))
            zero = self.add(name + ".wz", np.array(0, dtype=np.int8))
            product = self.node("MatMulInteger", [quantised[0], weight, quantised[2], zero], name + ".mmi")
            as_float = self.node("Cast", [product], name + ".cast", to=TensorProto.FLOAT)
            scale = self.node("Mul", [quantised[1], self.add(name + ".ws", np.array(weight_scale))], name + ".scale")
            out = self.node("Mul", [as_float, scale], name + ".mm")
        else:
            out = self.node("MatMul", [x, self.random(name + ".w", (n_in, n_out))], name + ".mm")
        if bias:
            out = self.node("Add", [out, self.random(name + ".b", (n_out,))], name + ".out")
        return out

    def layer_norm(self, name, x):
        return self.node("LayerNormalization",
                         [x, self.add(name + ".g", np.ones(WIDTH, np.float32)),
                          self.add(name + ".b", np.zeros(WIDTH, np.float32))], name + ".ln", axis=-1)

    def gelu(self, name, x):
        # The exact form the runtime fuses into one Gelu.
        scaled = self.node("Div", [x, self.add(name + ".sqrt2", np.array(np.sqrt(2.0), np.float32))], name + ".div")
        erf = self.node("Erf", [scaled], name + ".erf")
        one = self.node("Add", [erf, self.add(name + ".one", np.array(1.0, np.float32))], name + ".add")
        half = self.node("Mul", [x, one], name + ".mul")
        return self.node("Mul", [half, self.add(name + ".half", np.array(0.5, np.float32))], name + ".gelu")

    def heads(self, name, x, transpose_last):
        """[1, n, WIDTH] to [1, HEADS, n, 64], or [1, HEADS, 64, n] for keys."""
        split = self.node("Reshape", [x, self.const("heads_shape", [1, -1, HEADS, WIDTH // HEADS])], name + ".split")
        return self.node("Transpose", [split], name + ".heads", perm=[0, 2, 3, 1] if transpose_last else [0, 2, 1, 3])

    def attention(self, name, q, k, v, mask=None):
        scores = self.node("MatMul", [self.heads(name + ".q", q, False), self.heads(name + ".k", k, True)],
                           name + ".qk")
        scaled = self.node("Mul", [scores, self.add(name + ".scale", np.array((WIDTH // HEADS) ** -0.5, np.float32))],
                           name + ".scaled")
        if mask is not None:
            scaled = self.node("Add", [scaled, mask], name + ".masked")
        weights = self.node("Softmax", [scaled], name + ".softmax", axis=-1)
        mixed = self.node("MatMul", [weights, self.heads(name + ".v", v, False)], name + ".wv")
        merged = self.node("Transpose", [mixed], name + ".merged", perm=[0, 2, 1, 3])
        return self.node("Reshape", [merged, self.const("flat_shape", [1, -1, WIDTH])], name + ".flat")

    def mlp(self, name, x):
        hidden = self.gelu(name + ".act", self.linear(name + ".fc1", self.layer_norm(name + ".ln", x), WIDTH, 4 * WIDTH))
        return self.node("Add", [x, self.linear(name + ".fc2", hidden, 4 * WIDTH, WIDTH)], name + ".res")


def metadata(model, text_layers):
    values = {
        "model_type": "whisper-sized-random", "n_mels": N_MELS, "n_audio_ctx": N_AUDIO_CTX, "n_audio_state": WIDTH,
        "n_audio_head": HEADS, "n_audio_layer": AUDIO_LAYERS, "n_vocab": N_VOCAB, "n_text_ctx": N_TEXT_CTX,
        "n_text_state": WIDTH, "n_text_head": HEADS, "n_text_layer": text_layers, "sot": SOT, "eot": EOT,
        "blank_id": 220, "translate": TRANSLATE, "transcribe": TRANSCRIBE, "is_multilingual": 1,
        "no_timestamps": NO_TIMESTAMPS, "no_speech": NO_SPEECH, "non_speech_tokens": "",
        "sot_sequence": f"{SOT},{FIRST_LANGUAGE},{TRANSCRIBE}",
        "all_language_tokens": ",".join(str(FIRST_LANGUAGE + i) for i in range(LANGUAGES)),
        "all_language_codes": ",".join(f"l{i:02d}" for i in range(LANGUAGES)),
    }
    for key, value in values.items():
        entry = model.metadata_props.add()
        entry.key, entry.value = key, str(value)


def save(t, graph_name, inputs, outputs, path, text_layers=None):
    graph = helper.make_graph(t.nodes, graph_name, inputs, outputs, t.initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)], ir_version=8)
    if text_layers is not None:
        metadata(model, text_layers)
    t.close()
    path.write_bytes(model.SerializeToString())


def encoder(folder, text_layers, int8):
    t = Tensors(None if int8 else folder / "encoder.weights", int8)
    x = t.gelu("conv1.act", t.node("Conv", ["mel", t.random("conv1.w", (WIDTH, N_MELS, 3)),
                                           t.random("conv1.b", (WIDTH,))], "conv1", pads=[1, 1]))
    x = t.gelu("conv2.act", t.node("Conv", [x, t.random("conv2.w", (WIDTH, WIDTH, 3)), t.random("conv2.b", (WIDTH,))],
                                   "conv2", pads=[1, 1], strides=[2]))
    x = t.node("Transpose", [x], "frames", perm=[0, 2, 1])
    # A window shorter than 30 s has fewer frames: the positions are cut to its length.
    length = t.node("Gather", [t.node("Shape", [x], "frames.shape"), t.const("one_index", 1)], "frames.length")
    positions = t.node("Slice", [t.random("positional", (N_AUDIO_CTX, WIDTH)), t.const("zero", [0]),
                                 t.node("Unsqueeze", [length, t.const("axis0", [0])], "frames.end")], "positions")
    x = t.node("Add", [x, positions], "embedded")
    for i in range(AUDIO_LAYERS):
        name = f"block{i}"
        h = t.layer_norm(name + ".attn_ln", x)
        mixed = t.attention(name + ".attn", t.linear(name + ".q", h, WIDTH, WIDTH),
                            t.linear(name + ".k", h, WIDTH, WIDTH, bias=False), t.linear(name + ".v", h, WIDTH, WIDTH))
        x = t.node("Add", [x, t.linear(name + ".out", mixed, WIDTH, WIDTH)], name + ".attn_res")
        x = t.mlp(name + ".mlp", x)
    x = t.layer_norm("ln_post", x)
    # The decoder's cross-attention keys and values of every layer, computed once per window.
    cross = {"k": [], "v": []}
    for i in range(text_layers):
        for kind in cross:
            projected = t.linear(f"cross{i}.{kind}", x, WIDTH, WIDTH, bias=kind == "v")
            cross[kind].append(t.node("Unsqueeze", [projected, t.const(f"cross{i}.{kind}.axis", [0])],
                                      f"cross{i}.{kind}.layer"))
    for kind, layers in cross.items():
        t.node("Concat", layers, f"n_layer_cross_{kind}", axis=0)
    cross_shape = [text_layers, 1, "frames", WIDTH]
    save(t, "encoder", [helper.make_tensor_value_info("mel", TensorProto.FLOAT, [1, N_MELS, "T"])],
         [helper.make_tensor_value_info(f"n_layer_cross_{kind}", TensorProto.FLOAT, cross_shape) for kind in "kv"],
         folder / "encoder.onnx", text_layers)


def script(tokens):
    """The token each position of the text context emits: the sot sequence's three tokens, then `tokens`
    tokens of timed segments (a timestamp, 13 words, a timestamp: 15 tokens for 5 s), then the end."""
    emitted = []
    segment = 0
    while len(emitted) < tokens:
        start = TIMESTAMP_BEGIN + segment * 250
        words = [WORDS + (segment * 13 + j) % WORDS for j in range(13)]
        emitted += [start] + words + [start + 240]
        segment += 1
    table = np.full(N_TEXT_CTX, EOT, dtype=np.int64)
    table[2:2 + tokens] = emitted[:tokens]
    return table


def write_script(folder, tokens):
    (folder / SCRIPT_FILE).write_bytes(script(tokens).tobytes())


def decoder(folder, text_layers, int8, tokens):
    t = Tensors(None if int8 else folder / "decoder.weights", int8)
    embedding = t.random("token_embedding", (N_VOCAB, WIDTH))
    count = t.node("Gather", [t.node("Shape", ["tokens"], "tokens.shape"), t.const("one_index", 1)], "count")
    count = t.node("Unsqueeze", [count, t.const("axis0", [0])], "count1")
    end = t.node("Add", ["offset", count], "end")
    x = t.node("Add", [t.node("Gather", [embedding, "tokens"], "token_vectors"),
                       t.node("Slice", [t.random("positional", (N_TEXT_CTX, WIDTH)), "offset", end], "positions")],
               "embedded")
    # The causal mask of the new tokens over the cache: query offset+i sees keys 0..offset+i.
    zero, one = t.const("zero_scalar", 0), t.const("one_scalar", 1)
    end_scalar = t.node("Squeeze", [end, t.const("squeeze_axis", [0])], "end_scalar")
    keys = t.node("Range", [zero, end_scalar, one], "key_positions")
    positions = t.node("Range", [t.node("Squeeze", ["offset", "squeeze_axis"], "offset_scalar"), end_scalar, one],
                       "query_positions")
    queries = t.node("Unsqueeze", [positions, t.const("axis1", [1])], "query_column")
    mask = t.node("Where", [t.node("Greater", [keys, queries], "future"),
                            t.add("minus_inf", np.array(-1e9, np.float32)),
                            t.add("zero_float", np.array(0.0, np.float32))], "mask")
    caches = {"k": [], "v": []}
    for i in range(text_layers):
        name = f"block{i}"
        h = t.layer_norm(name + ".attn_ln", x)
        new = {"k": t.linear(name + ".k", h, WIDTH, WIDTH, bias=False), "v": t.linear(name + ".v", h, WIDTH, WIDTH)}
        seen = {}
        for kind in caches:
            layer = t.node("Gather", [f"in_n_layer_self_{kind}_cache", t.const(f"{name}.index", i)],
                           f"{name}.{kind}.cache_in")
            before = t.node("Slice", [layer, t.const("zero", [0]), "offset", t.const("axis1", [1])],
                            f"{name}.{kind}.before")
            after = t.node("Slice", [layer, end, t.const("ctx", [N_TEXT_CTX]), "axis1"], f"{name}.{kind}.after")
            updated = t.node("Concat", [before, new[kind], after], f"{name}.{kind}.updated", axis=1)
            caches[kind].append(t.node("Unsqueeze", [updated, "axis0"], f"{name}.{kind}.cache_out"))
            seen[kind] = t.node("Slice", [updated, "zero", end, "axis1"], f"{name}.{kind}.seen")
        mixed = t.attention(name + ".attn", t.linear(name + ".q", h, WIDTH, WIDTH), seen["k"], seen["v"], mask)
        x = t.node("Add", [x, t.linear(name + ".out", mixed, WIDTH, WIDTH)], name + ".attn_res")
        h = t.layer_norm(name + ".cross_ln", x)
        cross = {kind: t.node("Gather", [f"n_layer_cross_{kind}", f"{name}.index"], f"{name}.cross_{kind}")
                 for kind in "kv"}
        mixed = t.attention(name + ".cross", t.linear(name + ".cross_q", h, WIDTH, WIDTH), cross["k"], cross["v"])
        x = t.node("Add", [x, t.linear(name + ".cross_out", mixed, WIDTH, WIDTH)], name + ".cross_res")
        x = t.mlp(name + ".mlp", x)
    x = t.node("Reshape", [t.layer_norm("ln", x), t.const("rows_shape", [-1, WIDTH])], "rows")
    logits = t.node("Gemm", [x, embedding], "logits.rows", transB=1)
    # The script: a bias far above any logit the random weights give, on the token of each input position.
    table = t.add("script", script(tokens), external_file=folder / SCRIPT_FILE)
    chosen = t.node("Gather", [table, positions], "chosen")
    bias = t.node("OneHot", [chosen, t.const("depth", [N_VOCAB]), t.add("off_on", np.array([0.0, 1e4], np.float32))],
                  "bias", axis=-1)
    t.node("Reshape", [t.node("Add", [logits, bias], "biased"), t.const("logits_shape", [1, -1, N_VOCAB])], "logits")
    t.node("Concat", caches["k"], "out_n_layer_self_k_cache", axis=0)
    t.node("Concat", caches["v"], "out_n_layer_self_v_cache", axis=0)
    self_shape = [text_layers, 1, N_TEXT_CTX, WIDTH]
    cross_shape = [text_layers, 1, "frames", WIDTH]
    save(t, "decoder", *decoder_interface(self_shape, cross_shape, N_VOCAB), folder / "decoder.onnx")


def tokens_file(path):
    lines = [f"{base64.b64encode(f' w{i}'.encode()).decode()} {i}" for i in range(EOT)]
    path.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    if sys.argv[2] == "script":
        write_script(out, int(sys.argv[3]))
        sys.exit(0)
    variant, quantised, count = sys.argv[2], sys.argv[3] == "int8", int(sys.argv[4])
    encoder(out, TEXT_LAYERS[variant], quantised)
    decoder(out, TEXT_LAYERS[variant], quantised, count)
    tokens_file(out / "tokens.txt")
