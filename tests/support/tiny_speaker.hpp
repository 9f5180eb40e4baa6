#pragma once

#include <cstdint>
#include <filesystem>

namespace minutari::test {

// Writes the tiny speaker-embedding model of tiny_speaker_model.py (Debian's python3-onnx) to `file`: its
// embedding of a stretch of audio is the shape of the stretch's mean spectrum, 80 values. With `padded_size`
// the file is padded to at least that many bytes, so that it passes a size floor.
void write_tiny_speaker_model(const std::filesystem::path& file, uint64_t padded_size = 0);

}  // namespace minutari::test
