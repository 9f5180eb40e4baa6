#!/usr/bin/python3
"""Writes a tiny Whisper model in the exported layout of sherpa-onnx (encoder.onnx, decoder.onnx, tokens.txt)
into the folder given as the first argument. Its decoder follows a fixed table from each token to the next, so
every window of at least 2 s reads as two timed segments:

    <|0.00|> Hello world. <|1.00|><|1.50|> Second part. <|2.50|> <|endoftext|>

With "open-end" among the further arguments the last segment lacks its closing timestamp:

    <|0.00|> Hello world. <|1.00|><|1.50|> Second part. <|endoftext|>

With "by-cache" the decoder knows its place only from its self-attention cache: each token it takes marks the
cache's row at its offset, and the next token is the script's one after as many tokens as the cache holds marked.
A decoder that is handed a cache other than the one its last step wrote loses its place.

With "renamed-offset" the decoder's input "offset" is named "position", as another exporter may name it; the
engine feeds the decoder's inputs in their order, whatever their names.
"""
import base64
import sys
from pathlib import Path

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

TEXT = ["Hello", " world.", " Second", " part."]
EOT, SOT, TRANSLATE, TRANSCRIBE, NO_SPEECH, NO_TIMESTAMPS = 4, 5, 6, 7, 8, 9
TIMESTAMP_BEGIN = NO_TIMESTAMPS + 1
N_VOCAB = TIMESTAMP_BEGIN + 1501
N_MELS, N_TEXT_LAYER, N_TEXT_CTX, N_TEXT_STATE, N_AUDIO_CTX = 80, 1, 64, 4, 10


def ts(index):
    return TIMESTAMP_BEGIN + index


def script(open_end):
    """The tokens read after the start of the transcript, the end of text last."""
    return [ts(0), 0, 1, ts(50), ts(75), 2, 3] + ([EOT] if open_end else [ts(125), EOT])


def next_table(open_end):
    table = np.full(N_VOCAB, EOT, dtype=np.int64)
    read = [SOT] + script(open_end)
    for token, following in zip(read, read[1:]):
        table[token] = following
    return table


def place_table(open_end):
    """The token that follows once the cache holds `index` tokens: the start of the transcript is the first."""
    table = np.full(N_TEXT_CTX + 1, EOT, dtype=np.int64)
    for index, token in enumerate(script(open_end), start=1):
        table[index] = token
    return table


def metadata(model, **overrides):
    """The tiny model's facts, with `overrides` for another small model."""
    values = {
        "model_type": "whisper-tiny-test", "n_mels": N_MELS, "n_audio_ctx": N_AUDIO_CTX, "n_text_layer": N_TEXT_LAYER,
        "n_text_ctx": N_TEXT_CTX, "n_text_state": N_TEXT_STATE, "n_vocab": N_VOCAB, "sot": SOT, "eot": EOT,
        "blank_id": 0, "translate": TRANSLATE, "transcribe": TRANSCRIBE, "is_multilingual": 0,
        "no_timestamps": NO_TIMESTAMPS, "no_speech": NO_SPEECH, "non_speech_tokens": "", "sot_sequence": str(SOT),
    } | overrides
    for key, value in values.items():
        entry = model.metadata_props.add()
        entry.key, entry.value = key, str(value)


def save(graph, path, with_metadata, **metadata_overrides):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)], ir_version=8)
    if with_metadata:
        metadata(model, **metadata_overrides)
    onnx.checker.check_model(model)
    onnx.save(model, str(path))


def encoder(path):
    cross_shape = [N_TEXT_LAYER, 1, N_AUDIO_CTX, N_TEXT_STATE]
    zeros = numpy_helper.from_array(np.zeros(cross_shape, dtype=np.float32), "zeros")
    graph = helper.make_graph(
        [helper.make_node("Identity", ["zeros"], ["n_layer_cross_k"]),
         helper.make_node("Identity", ["zeros"], ["n_layer_cross_v"])],
        "encoder",
        [helper.make_tensor_value_info("mel", TensorProto.FLOAT, [1, N_MELS, "T"])],
        [helper.make_tensor_value_info("n_layer_cross_k", TensorProto.FLOAT, cross_shape),
         helper.make_tensor_value_info("n_layer_cross_v", TensorProto.FLOAT, cross_shape)],
        [zeros])
    save(graph, path, True)


def decoder_interface(self_shape, cross_shape, n_vocab, offset_name="offset"):
    """The decoder's inputs and outputs as the engine feeds and reads them."""
    inputs = [helper.make_tensor_value_info("tokens", TensorProto.INT64, [1, "n"]),
              helper.make_tensor_value_info("in_n_layer_self_k_cache", TensorProto.FLOAT, self_shape),
              helper.make_tensor_value_info("in_n_layer_self_v_cache", TensorProto.FLOAT, self_shape),
              helper.make_tensor_value_info("n_layer_cross_k", TensorProto.FLOAT, cross_shape),
              helper.make_tensor_value_info("n_layer_cross_v", TensorProto.FLOAT, cross_shape),
              helper.make_tensor_value_info(offset_name, TensorProto.INT64, [1])]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, "n", n_vocab]),
               helper.make_tensor_value_info("out_n_layer_self_k_cache", TensorProto.FLOAT, self_shape),
               helper.make_tensor_value_info("out_n_layer_self_v_cache", TensorProto.FLOAT, self_shape)]
    return inputs, outputs


def by_token(open_end, offset_name):
    """Each token's follower from the table; the cache passed through unread."""
    nodes = [helper.make_node("Gather", ["next_table", "tokens"], ["next_tokens"]),
             helper.make_node("Identity", ["in_n_layer_self_k_cache"], ["out_n_layer_self_k_cache"]),
             helper.make_node("Identity", ["in_n_layer_self_v_cache"], ["out_n_layer_self_v_cache"])]
    if offset_name != "offset":
        nodes.append(helper.make_node("Identity", [offset_name], ["unused_offset"]))
    return nodes, [numpy_helper.from_array(next_table(open_end), "next_table")]


def by_cache(open_end):
    """The rows offset .. offset + n - 1 of both caches marked with ones; the follower of every token is the
    script's token after as many tokens as the keys' cache then holds marked."""
    rows = np.arange(N_TEXT_CTX, dtype=np.int64)
    nodes = [
        helper.make_node("Shape", ["tokens"], ["token_shape"]),
        helper.make_node("Slice", ["token_shape", "one", "two"], ["count"]),
        helper.make_node("Add", ["offset", "count"], ["end"]),
        helper.make_node("GreaterOrEqual", ["rows", "offset"], ["from_offset"]),
        helper.make_node("Less", ["rows", "end"], ["before_end"]),
        helper.make_node("And", ["from_offset", "before_end"], ["taken"]),
        helper.make_node("Cast", ["taken"], ["taken_rows"], to=TensorProto.FLOAT),
        helper.make_node("Reshape", ["taken_rows", "row_shape"], ["marks"]),
        helper.make_node("Add", ["in_n_layer_self_k_cache", "marks"], ["out_n_layer_self_k_cache"]),
        helper.make_node("Add", ["in_n_layer_self_v_cache", "marks"], ["out_n_layer_self_v_cache"]),
        helper.make_node("ReduceSum", ["out_n_layer_self_k_cache"], ["marked"], keepdims=0),
        helper.make_node("Div", ["marked", "state"], ["held_float"]),
        helper.make_node("Cast", ["held_float"], ["held"], to=TensorProto.INT64),
        helper.make_node("Min", ["held", "last_place"], ["place"]),
        helper.make_node("Gather", ["place_table", "place"], ["follower"]),
        helper.make_node("Expand", ["follower", "token_shape"], ["next_tokens"]),
    ]
    initializers = [
        numpy_helper.from_array(place_table(open_end), "place_table"),
        numpy_helper.from_array(rows, "rows"),
        numpy_helper.from_array(np.array([1], dtype=np.int64), "one"),
        numpy_helper.from_array(np.array([2], dtype=np.int64), "two"),
        numpy_helper.from_array(np.array([1, 1, N_TEXT_CTX, 1], dtype=np.int64), "row_shape"),
        numpy_helper.from_array(np.array(float(N_TEXT_LAYER * N_TEXT_STATE), dtype=np.float32), "state"),
        numpy_helper.from_array(np.array(N_TEXT_CTX, dtype=np.int64), "last_place"),
    ]
    return nodes, initializers


def decoder(path, open_end, reads_cache, offset_name):
    self_shape = [N_TEXT_LAYER, 1, N_TEXT_CTX, N_TEXT_STATE]
    cross_shape = [N_TEXT_LAYER, 1, N_AUDIO_CTX, N_TEXT_STATE]
    nodes, initializers = by_cache(open_end) if reads_cache else by_token(open_end, offset_name)
    nodes.append(helper.make_node("OneHot", ["next_tokens", "depth", "off_on"], ["logits"], axis=-1))
    initializers += [
        numpy_helper.from_array(np.array([N_VOCAB], dtype=np.int64), "depth"),
        numpy_helper.from_array(np.array([-20.0, 20.0], dtype=np.float32), "off_on"),
    ]
    graph = helper.make_graph(nodes, "decoder", *decoder_interface(self_shape, cross_shape, N_VOCAB, offset_name),
                              initializers)
    save(graph, path, False)


def tokens(path):
    lines = [f"{base64.b64encode(text.encode()).decode()} {index}" for index, text in enumerate(TEXT)]
    path.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    encoder(folder / "encoder.onnx")
    options = sys.argv[2:]
    decoder(folder / "decoder.onnx", "open-end" in options, "by-cache" in options,
            "position" if "renamed-offset" in options else "offset")
    tokens(folder / "tokens.txt")
