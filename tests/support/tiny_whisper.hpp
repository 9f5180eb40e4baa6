#pragma once

#include "core/engines/sherpa_whisper.hpp"

#include <filesystem>

namespace minutari::test {

// How the tiny model's decoder finds the next token.
enum class TinyDecoder {
  // From the token it is given; its self-attention cache passes through unread.
  by_token,
  // From its place, which only its self-attention cache tells: a decoder step handed any cache but the one the
  // step before wrote reads the wrong words.
  by_cache,
  // As `by_token`, with its input "offset" named otherwise, as another exporter may name it.
  renamed_offset,
};

// Writes the tiny scripted Whisper model of tiny_whisper_model.py (Debian's python3-onnx) into `folder` as
// encoder.onnx, decoder.onnx and tokens.txt. Every window of at least 2 s reads as "Hello world." from 0 to
// 1 s and "Second part." from 1.5 to 2.5 s; with `open_end` the second segment has no closing timestamp.
engines::whisper::ModelFiles write_tiny_whisper_model(const std::filesystem::path& folder, bool open_end = false,
                                                      TinyDecoder decoder = TinyDecoder::by_token);

// Writes the small model of mel_whisper_model.py into `folder`: its words are read off the input features, so
// decoders that differ in the features they compute write different words.
// With `multilingual` it first detects one of 100 languages (codes "l00" to "l99", tokens 0 to 99).
engines::whisper::ModelFiles write_mel_whisper_model(const std::filesystem::path& folder, bool multilingual = false);

}  // namespace minutari::test
