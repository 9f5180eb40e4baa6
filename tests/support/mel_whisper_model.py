#!/usr/bin/python3
"""Writes a small Whisper model whose text reads its input features, in the exported layout of sherpa-onnx
(encoder.onnx, decoder.onnx, tokens.txt), into the folder given as the first argument. Two decoders that read
different features, or the same features differently, write different words.

The encoder passes the log-mel features through as the cross-attention keys and values. At each step the decoder
takes the feature frame (offset * 7) mod 250 and projects it onto 1000 random word vectors: the likeliest word is
the decoder's choice. Every other token, timestamps among them, is far less likely, so after the opening timestamp
that a window must begin with, words follow until the decoder's step limit.

With "multilingual" as the second argument the model detects a language first: the first 100 words stand for
100 languages (codes l00 to l99), and the likeliest at the first step is the window's language.
"""
import base64
import sys
from pathlib import Path

import numpy as np
from onnx import TensorProto, helper, numpy_helper

from tiny_whisper_model import decoder_interface, save

WORDS = 1000
EOT, SOT, TRANSLATE, TRANSCRIBE, NO_SPEECH, NO_TIMESTAMPS = WORDS, WORDS + 1, WORDS + 2, WORDS + 3, WORDS + 4, WORDS + 5
TIMESTAMP_BEGIN = NO_TIMESTAMPS + 1
N_VOCAB = TIMESTAMP_BEGIN + 1501
N_MELS, N_TEXT_LAYER, N_TEXT_CTX, N_TEXT_STATE = 80, 1, 64, 4  # one layer, as the tiny model
FRAME_STEP, FRAMES_READ = 7, 250
UNLIKELY = -100.0


LANGUAGES = 100


def encoder(path, multilingual):
    languages = {"sot_sequence": str(SOT)} | ({"is_multilingual": 1, "sot_sequence": f"{SOT},0,{TRANSCRIBE}",
                 "all_language_tokens": ",".join(str(i) for i in range(LANGUAGES)),
                 "all_language_codes": ",".join(f"l{i:02d}" for i in range(LANGUAGES))} if multilingual else {})
    cross_shape = [N_TEXT_LAYER, 1, "T", N_MELS]
    graph = helper.make_graph(
        [helper.make_node("Transpose", ["mel"], ["frames"], perm=[0, 2, 1]),
         helper.make_node("Unsqueeze", ["frames", "zero"], ["n_layer_cross_k"]),
         helper.make_node("Identity", ["n_layer_cross_k"], ["n_layer_cross_v"])],
        "encoder",
        [helper.make_tensor_value_info("mel", TensorProto.FLOAT, [1, N_MELS, "T"])],
        [helper.make_tensor_value_info("n_layer_cross_k", TensorProto.FLOAT, cross_shape),
         helper.make_tensor_value_info("n_layer_cross_v", TensorProto.FLOAT, cross_shape)],
        [numpy_helper.from_array(np.array([0], dtype=np.int64), "zero")])
    save(graph, path, True, model_type="whisper-mel-test", n_mels=N_MELS, n_audio_ctx=1500, n_text_ctx=N_TEXT_CTX,
         n_text_state=N_TEXT_STATE, n_vocab=N_VOCAB, sot=SOT, eot=EOT, translate=TRANSLATE, transcribe=TRANSCRIBE,
         no_timestamps=NO_TIMESTAMPS, no_speech=NO_SPEECH, **languages)


def decoder(path):
    rng = np.random.default_rng(2026)
    projection = np.zeros((N_MELS, N_VOCAB), dtype=np.float32)
    projection[:, :WORDS] = rng.standard_normal((N_MELS, WORDS), dtype=np.float32)
    bias = np.full(N_VOCAB, UNLIKELY, dtype=np.float32)
    bias[:WORDS] = 0.0
    self_shape = [N_TEXT_LAYER, 1, N_TEXT_CTX, N_TEXT_STATE]
    cross_shape = [N_TEXT_LAYER, 1, "T", N_MELS]
    initializers = [
        numpy_helper.from_array(projection, "projection"), numpy_helper.from_array(bias, "bias"),
        numpy_helper.from_array(np.array([-1, N_MELS], dtype=np.int64), "frame_shape"),
        numpy_helper.from_array(np.array([1, 1, N_VOCAB], dtype=np.int64), "logits_shape"),
        numpy_helper.from_array(np.array([N_VOCAB], dtype=np.int64), "vocabulary"),
        numpy_helper.from_array(np.array([FRAME_STEP], dtype=np.int64), "step"),
        numpy_helper.from_array(np.array([FRAMES_READ], dtype=np.int64), "frames_read"),
    ]
    graph = helper.make_graph(
        [helper.make_node("Reshape", ["n_layer_cross_k", "frame_shape"], ["frames"]),
         helper.make_node("Mul", ["offset", "step"], ["stepped"]),
         helper.make_node("Mod", ["stepped", "frames_read"], ["frame_index"]),
         helper.make_node("Gather", ["frames", "frame_index"], ["frame"], axis=0),
         helper.make_node("MatMul", ["frame", "projection"], ["projected"]),
         helper.make_node("Add", ["projected", "bias"], ["scores"]),
         # One row of logits for each token, as the exported decoders give.
         helper.make_node("Reshape", ["scores", "logits_shape"], ["last_row"]),
         helper.make_node("Shape", ["tokens"], ["token_shape"]),
         helper.make_node("Concat", ["token_shape", "vocabulary"], ["rows_shape"], axis=0),
         helper.make_node("Expand", ["last_row", "rows_shape"], ["logits"]),
         helper.make_node("Identity", ["in_n_layer_self_k_cache"], ["out_n_layer_self_k_cache"]),
         helper.make_node("Identity", ["in_n_layer_self_v_cache"], ["out_n_layer_self_v_cache"])],
        "decoder", *decoder_interface(self_shape, cross_shape, N_VOCAB), initializers)
    save(graph, path, False)


def tokens(path):
    lines = [f"{base64.b64encode(f' w{index}'.encode()).decode()} {index}" for index in range(WORDS)]
    path.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    encoder(folder / "encoder.onnx", len(sys.argv) > 2 and sys.argv[2] == "multilingual")
    decoder(folder / "decoder.onnx")
    tokens(folder / "tokens.txt")
