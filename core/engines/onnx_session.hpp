#pragma once

#include "core/engines/onnx_api.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Sessions of our own on the runtime that sherpa-onnx loaded: one model file each, with its own thread pool.
namespace minutari::engines::onnx {

// The loaded runtime's table (loading sherpa-onnx, which brings the runtime, when not yet loaded); refused
// with the load when the runtime is not the proven one.
Result<const Api*> api();

// A failed status as an error (the runtime's message), releasing it; success when null.
Status checked(const Api& api, OrtStatus* status);

struct ValueDeleter {
  const Api* api;
  void operator()(OrtValue* value) const { api->release_value(value); }
};
using Value = std::unique_ptr<OrtValue, ValueDeleter>;

// A tensor over memory the caller keeps alive and owns; the runtime reads and writes it in place.
Result<Value> tensor_over(const Api& api, std::span<float> data, std::span<const int64_t> shape);
Result<Value> tensor_over(const Api& api, std::span<int64_t> data, std::span<const int64_t> shape);

// A tensor's dimensions and its elements.
Result<std::vector<int64_t>> shape_of(const Api& api, const OrtValue* value);
Result<float*> floats_of(const Api& api, OrtValue* value);

// How a session runs: its own pool of `threads` (the calling thread counted), whose idle workers sleep rather
// than spin, so that a pool between two runs takes no processor from anyone else.
struct SessionSettings {
  int threads = 1;
};

class Session {
 public:
  // Fails with the runtime's message ("... No such file ..." for a missing model).
  static Result<Session> open(const std::filesystem::path& model, SessionSettings settings);

  std::vector<std::string> input_names() const;
  std::vector<std::string> output_names() const;
  // A value of the model's custom metadata; none when the model has no such key.
  std::optional<std::string> metadata(const char* key) const;

  // Runs with the given inputs; the outputs are allocated by the runtime, in the order of `output_names`.
  Result<std::vector<Value>> run(std::span<const char* const> input_names, std::span<const OrtValue* const> inputs,
                                 std::span<const char* const> output_names) const;

  const Api& api() const { return *api_; }
  OrtSession* handle() const { return session_.get(); }

 private:
  struct Deleter {
    const Api* api;
    void operator()(OrtSession* session) const { api->release_session(session); }
  };
  Session(const Api* api, OrtSession* session) : api_(api), session_(session, Deleter{api}) {}
  std::vector<std::string> names(bool inputs) const;

  const Api* api_;
  std::unique_ptr<OrtSession, Deleter> session_;
};

// Inputs and outputs bound to one session once and run many times: a bound tensor is read or written where it
// lies, with no copy in or out by the runtime's run call.
class Binding {
 public:
  static Result<Binding> create(const Session& session);

  Status input(const char* name, const OrtValue* value);
  // Written into the bound tensor's memory.
  Status output(const char* name, const OrtValue* value);
  // Allocated by the runtime at each run, in its shape of that run; read with `outputs`.
  Status output_allocated(const char* name);

  Status run();
  // Every bound output, in the order bound.
  Result<std::vector<Value>> outputs();

 private:
  struct Deleter {
    const Api* api;
    void operator()(OrtIoBinding* binding) const { api->release_io_binding(binding); }
  };
  Binding(const Session& session, OrtIoBinding* binding)
      : session_(&session), binding_(binding, Deleter{&session.api()}) {}

  const Session* session_;
  std::unique_ptr<OrtIoBinding, Deleter> binding_;
};

}  // namespace minutari::engines::onnx
