#!/usr/bin/python3
"""Writes a tiny Whisper model in the exported layout of sherpa-onnx (encoder.onnx, decoder.onnx, tokens.txt)
into the folder given as the first argument. Its decoder follows a fixed table from each token to the next, so
every window of at least 2 s reads as two timed segments:

    <|0.00|> Hello world. <|1.00|><|1.50|> Second part. <|2.50|> <|endoftext|>

With "open-end" as the second argument the last segment lacks its closing timestamp:

    <|0.00|> Hello world. <|1.00|><|1.50|> Second part. <|endoftext|>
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


def next_table(open_end):
    table = np.full(N_VOCAB, EOT, dtype=np.int64)
    for token, following in [(SOT, ts(0)), (ts(0), 0), (0, 1), (1, ts(50)), (ts(50), ts(75)), (ts(75), 2),
                             (2, 3), (3, EOT if open_end else ts(125)), (ts(125), EOT)]:
        table[token] = following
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


def decoder_interface(self_shape, cross_shape, n_vocab):
    """The decoder's inputs and outputs as the engine feeds and reads them."""
    inputs = [helper.make_tensor_value_info("tokens", TensorProto.INT64, [1, "n"]),
              helper.make_tensor_value_info("in_n_layer_self_k_cache", TensorProto.FLOAT, self_shape),
              helper.make_tensor_value_info("in_n_layer_self_v_cache", TensorProto.FLOAT, self_shape),
              helper.make_tensor_value_info("n_layer_cross_k", TensorProto.FLOAT, cross_shape),
              helper.make_tensor_value_info("n_layer_cross_v", TensorProto.FLOAT, cross_shape),
              helper.make_tensor_value_info("offset", TensorProto.INT64, [1])]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, "n", n_vocab]),
               helper.make_tensor_value_info("out_n_layer_self_k_cache", TensorProto.FLOAT, self_shape),
               helper.make_tensor_value_info("out_n_layer_self_v_cache", TensorProto.FLOAT, self_shape)]
    return inputs, outputs


def decoder(path, open_end):
    self_shape = [N_TEXT_LAYER, 1, N_TEXT_CTX, N_TEXT_STATE]
    cross_shape = [N_TEXT_LAYER, 1, N_AUDIO_CTX, N_TEXT_STATE]
    initializers = [
        numpy_helper.from_array(next_table(open_end), "next_table"),
        numpy_helper.from_array(np.array([N_VOCAB], dtype=np.int64), "depth"),
        numpy_helper.from_array(np.array([-20.0, 20.0], dtype=np.float32), "off_on"),
    ]
    graph = helper.make_graph(
        [helper.make_node("Gather", ["next_table", "tokens"], ["next_tokens"]),
         helper.make_node("OneHot", ["next_tokens", "depth", "off_on"], ["logits"], axis=-1),
         helper.make_node("Identity", ["in_n_layer_self_k_cache"], ["out_n_layer_self_k_cache"]),
         helper.make_node("Identity", ["in_n_layer_self_v_cache"], ["out_n_layer_self_v_cache"])],
        "decoder", *decoder_interface(self_shape, cross_shape, N_VOCAB), initializers)
    save(graph, path, False)


def tokens(path):
    lines = [f"{base64.b64encode(text.encode()).decode()} {index}" for index, text in enumerate(TEXT)]
    path.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    encoder(folder / "encoder.onnx")
    decoder(folder / "decoder.onnx", len(sys.argv) > 2 and sys.argv[2] == "open-end")
    tokens(folder / "tokens.txt")
