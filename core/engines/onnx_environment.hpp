#pragma once

#include "core/engines/onnx_api.hpp"
#include "core/error.hpp"

#include <string_view>

// ONNX Runtime keeps one environment per process, counted by its users: every engine sherpa-onnx opens takes
// one reference and drops it when closed. When the last reference goes, the runtime destroys the environment
// outside its own lock, and an engine opened at that moment builds a second one while the first still stands;
// the runtime refuses that ("Only one instance of LoggingManager created with InstanceType::Default can exist
// at any point in time") and the engine fails. Holding one reference of our own for the life of the process
// keeps the environment created once, so engines opened and closed together never race. Our own sessions run
// in that same environment, through the same runtime: one ONNX Runtime in the process.
namespace minutari::engines::onnx {

// Takes the process's reference through the runtime that the library at `library_handle` (a dlopen handle)
// loaded. Done once, before any engine opens. A runtime other than the proven one is refused, named, before
// anything of its table is called: the table's places are known only for that one.
Status hold_environment(void* library_handle);

// Fails, naming both versions, unless `version` is the runtime whose table was proven.
Status check_proven_runtime(std::string_view version);

// The runtime's version ("1.23.2"), once the environment is held; "" before.
const char* runtime_version();

// The runtime's interface table and the held environment, once held; null before.
const Api* runtime_api();
OrtEnv* environment();

}  // namespace minutari::engines::onnx
