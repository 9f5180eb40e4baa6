#include "core/engines/onnx_environment.hpp"

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace minutari::engines::onnx {
namespace {

using GetApiBase = const ApiBase* (*)();

// Errors only, as sherpa-onnx asks for its own engines.
constexpr int logging_level_error = 3;

const char* held_version = "";
const Api* held_api = nullptr;
OrtEnv* held_environment = nullptr;

}  // namespace

Status hold_environment(void* library_handle) {
  // Looked up through the library, which brought the runtime in beside itself.
  auto* get_api_base = reinterpret_cast<GetApiBase>(dlsym(library_handle, "OrtGetApiBase"));
  if (get_api_base == nullptr) return fail("missing symbol OrtGetApiBase");
  const ApiBase* base = get_api_base();
  if (base == nullptr) return fail("ONNX Runtime offers no interface");
  // The base is the part of the interface every release keeps where it is.
  const char* version = base->get_version_string();
  if (auto proven = check_proven_runtime(version); !proven) return proven;
  const Api* api = base->get_api(api_version);
  if (api == nullptr) return fail("ONNX Runtime offers no interface");
  OrtEnv* environment = nullptr;
  if (OrtStatus* status = api->create_env(logging_level_error, "minutari", &environment); status != nullptr) {
    // The status is left unreleased: this happens at most once per process.
    return fail(std::string("create ONNX Runtime environment: ") + api->get_error_message(status));
  }
  // Never released: the environment lives as long as the process.
  held_environment = environment;
  held_api = api;
  held_version = version;
  return {};
}

Status check_proven_runtime(std::string_view version) {
  if (version == proven_runtime_version) return {};
  return fail("ONNX Runtime " + std::string(version) + " is loaded, our interface table is proven on " +
              proven_runtime_version);
}

const char* runtime_version() { return held_version; }

const Api* runtime_api() { return held_api; }

OrtEnv* environment() { return held_environment; }

}  // namespace minutari::engines::onnx
