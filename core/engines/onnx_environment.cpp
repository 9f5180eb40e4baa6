#include "core/engines/onnx_environment.hpp"

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace minutari::engines::onnx {
namespace {

// The runtime ships no header with sherpa-onnx: these are the first members of its C interface table, which
// every release keeps in this order. Only the first interface version is asked for.
extern "C" {
struct OrtStatus;
struct OrtEnv;
struct OrtApiHead {
  OrtStatus* (*create_status)(int code, const char* message);
  int (*get_error_code)(const OrtStatus* status);
  const char* (*get_error_message)(const OrtStatus* status);
  OrtStatus* (*create_env)(int logging_level, const char* log_id, OrtEnv** out);
};
struct OrtApiBase {
  const OrtApiHead* (*get_api)(uint32_t version);
  const char* (*get_version_string)();
};
using GetApiBase = const OrtApiBase* (*)();
}

constexpr uint32_t first_api_version = 1;
// Errors only, as sherpa-onnx asks for its own engines.
constexpr int logging_level_error = 3;

const char* held_version = "";

}  // namespace

Status hold_environment(void* library_handle) {
  // Looked up through the library, which brought the runtime in beside itself.
  auto* get_api_base = reinterpret_cast<GetApiBase>(dlsym(library_handle, "OrtGetApiBase"));
  if (get_api_base == nullptr) return fail("missing symbol OrtGetApiBase");
  const OrtApiBase* base = get_api_base();
  const OrtApiHead* api = base != nullptr ? base->get_api(first_api_version) : nullptr;
  if (api == nullptr) return fail("ONNX Runtime offers no interface");
  OrtEnv* environment = nullptr;
  if (OrtStatus* status = api->create_env(logging_level_error, "minutari", &environment); status != nullptr) {
    // The status is left unreleased: this happens at most once per process.
    return fail(std::string("create ONNX Runtime environment: ") + api->get_error_message(status));
  }
  // Never released: the environment lives as long as the process.
  (void)environment;
  held_version = base->get_version_string();
  return {};
}

const char* runtime_version() { return held_version; }

}  // namespace minutari::engines::onnx
