#!/usr/bin/python3
"""Writes a tiny speaker-embedding model in the exported 3D-Speaker layout that sherpa-onnx reads, to the path
given as the first argument. Its embedding of a stretch of audio is its mean power spectrum in 80 filter-bank
bands relative to the strongest band (exp of the mean log-band energy less its maximum): a loud tone dominates
it, so speech over tones of different pitch lands far apart and speech over the same tone lands together.

The second argument, a size in bytes, pads the file with an unused tensor so that it reaches a size floor.
"""
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

N_MELS = 80


def main(path, padded_size):
    nodes = [
        helper.make_node("ReduceMean", ["x"], ["spectrum"], axes=[1], keepdims=0),
        helper.make_node("ReduceMax", ["spectrum"], ["peak"], axes=[1], keepdims=1),
        helper.make_node("Sub", ["spectrum", "peak"], ["below_peak"]),
        helper.make_node("Exp", ["below_peak"], ["embedding"]),
    ]
    initializers = []
    if padded_size > 0:
        initializers.append(numpy_helper.from_array(np.zeros(padded_size // 4 + 1, dtype=np.float32), "padding"))
    graph = helper.make_graph(
        nodes, "speaker",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, "T", N_MELS])],
        [helper.make_tensor_value_info("embedding", TensorProto.FLOAT, [1, N_MELS])],
        initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)], ir_version=8)
    for key, value in {"framework": "3d-speaker", "output_dim": N_MELS, "sample_rate": 16000,
                       "normalize_samples": 1, "language": "Chinese"}.items():
        entry = model.metadata_props.add()
        entry.key, entry.value = key, str(value)
    onnx.checker.check_model(model)
    onnx.save(model, path)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 0)
