#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <span>

// A corrupt ONNX file does not fail cleanly inside the engine: it aborts or exits the whole process. So a
// model is opened in the worker's process only after a short-lived child process has opened it once. The
// verdict is remembered beside each file ("<file>.verified": its size and modification time), so a file is
// checked again only when it changes.
namespace minutari::models {

// Which part of the engine opens the files, and in what order it takes them:
// whisper: encoder, decoder, tokens, then any weight files the encoder or decoder refer to;
// speaker_embedding: the one model file.
enum class Engine : uint8_t { whisper, speaker_embedding };

// Succeeds when the engine can open the files. When it cannot, every file of the set that was not
// remembered as good is deleted (a file known to load is kept, so a fresh download of the broken one is
// checked with its good companions) and the error is "model file is corrupt: <path>" for the first deleted
// file. A check that could not run (no child process, the child killed from outside, e.g. for memory) fails
// without deleting anything.
Status verify_model_files(Engine engine, std::span<const std::filesystem::path> files);

}  // namespace minutari::models
