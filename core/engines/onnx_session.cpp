#include "core/engines/onnx_session.hpp"

#include "core/engines/onnx_environment.hpp"
#include "core/engines/sherpa_api.hpp"

#include <algorithm>

namespace minutari::engines::onnx {
namespace {

struct MemoryInfo {
  const Api* api;
  OrtMemoryInfo* info = nullptr;
  ~MemoryInfo() {
    if (info) api->release_memory_info(info);
  }
};

Result<OrtAllocator*> default_allocator(const Api& api) {
  OrtAllocator* allocator = nullptr;
  if (auto status = checked(api, api.get_allocator_with_default_options(&allocator)); !status) {
    return std::unexpected(status.error());
  }
  return allocator;
}

// A string the runtime allocated with the default allocator, taken over and freed.
std::string take_string(const Api& api, OrtAllocator* allocator, char* text) {
  std::string copy = text != nullptr ? text : "";
  if (text != nullptr) (void)checked(api, api.allocator_free(allocator, text));
  return copy;
}

Result<Value> tensor_over_bytes(const Api& api, void* data, std::size_t bytes, std::span<const int64_t> shape,
                                int element_type) {
  MemoryInfo memory{&api};
  if (auto status = checked(api, api.create_cpu_memory_info(device_allocator, memory_type_default, &memory.info));
      !status) {
    return std::unexpected(status.error());
  }
  OrtValue* value = nullptr;
  if (auto status = checked(api, api.create_tensor_with_data_as_ort_value(memory.info, data, bytes, shape.data(),
                                                                          shape.size(), element_type, &value));
      !status) {
    return std::unexpected(status.error());
  }
  return Value(value, ValueDeleter{&api});
}

}  // namespace

Result<const Api*> api() {
  if (auto loaded = sherpa::api(); !loaded) return std::unexpected(loaded.error());
  return runtime_api();
}

Status checked(const Api& api, OrtStatus* status) {
  if (status == nullptr) return {};
  std::string message = api.get_error_message(status);
  api.release_status(status);
  return fail(std::move(message));
}

Result<Value> tensor_over(const Api& api, std::span<float> data, std::span<const int64_t> shape) {
  return tensor_over_bytes(api, data.data(), data.size_bytes(), shape, element_float);
}

Result<Value> tensor_over(const Api& api, std::span<int64_t> data, std::span<const int64_t> shape) {
  return tensor_over_bytes(api, data.data(), data.size_bytes(), shape, element_int64);
}

Result<std::vector<int64_t>> shape_of(const Api& api, const OrtValue* value) {
  OrtTensorTypeAndShapeInfo* info = nullptr;
  if (auto status = checked(api, api.get_tensor_type_and_shape(value, &info)); !status) {
    return std::unexpected(status.error());
  }
  std::size_t count = 0;
  std::vector<int64_t> shape;
  Status read = checked(api, api.get_dimensions_count(info, &count));
  if (read) {
    shape.resize(count);
    read = checked(api, api.get_dimensions(info, shape.data(), count));
  }
  api.release_tensor_type_and_shape_info(info);
  if (!read) return std::unexpected(read.error());
  return shape;
}

Result<float*> floats_of(const Api& api, OrtValue* value) {
  void* data = nullptr;
  if (auto status = checked(api, api.get_tensor_mutable_data(value, &data)); !status) {
    return std::unexpected(status.error());
  }
  return static_cast<float*>(data);
}

Result<Session> Session::open(const std::filesystem::path& model, SessionSettings settings) {
  MINUTARI_TRY_CTX(runtime, onnx::api(), "open " + model.string());
  const Api& api = *runtime;
  OrtSessionOptions* options = nullptr;
  if (auto status = checked(api, api.create_session_options(&options)); !status) {
    return std::unexpected(Error(status.error()).context("open " + model.string()));
  }
  const Status configured = [&]() -> Status {
    for (OrtStatus* step : {api.set_intra_op_num_threads(options, std::max(settings.threads, 1)),
                            api.set_inter_op_num_threads(options, 1),
                            api.add_session_config_entry(options, "session.intra_op.allow_spinning", "0"),
                            api.add_session_config_entry(options, "session.inter_op.allow_spinning", "0")}) {
      if (auto status = checked(api, step); !status) return status;
    }
    return {};
  }();
  OrtSession* session = nullptr;
  Status created = configured ? checked(api, api.create_session(environment(), model.c_str(), options, &session))
                              : configured;
  api.release_session_options(options);
  if (!created) return std::unexpected(Error(created.error()).context("open " + model.string()));
  return Session(&api, session);
}

std::vector<std::string> Session::names(bool inputs) const {
  const Api& api = *api_;
  std::vector<std::string> names;
  auto allocator = default_allocator(api);
  std::size_t count = 0;
  if (!allocator ||
      !checked(api, inputs ? api.session_get_input_count(handle(), &count)
                           : api.session_get_output_count(handle(), &count))) {
    return names;
  }
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    OrtStatus* status = inputs ? api.session_get_input_name(handle(), i, *allocator, &name)
                               : api.session_get_output_name(handle(), i, *allocator, &name);
    if (!checked(api, status)) break;
    names.push_back(take_string(api, *allocator, name));
  }
  return names;
}

std::vector<std::string> Session::input_names() const { return names(true); }

std::vector<std::string> Session::output_names() const { return names(false); }

std::optional<std::string> Session::metadata(const char* key) const {
  const Api& api = *api_;
  auto allocator = default_allocator(api);
  OrtModelMetadata* metadata = nullptr;
  if (!allocator || !checked(api, api.session_get_model_metadata(handle(), &metadata))) return std::nullopt;
  char* value = nullptr;
  const bool read = checked(api, api.model_metadata_lookup_custom_metadata_map(metadata, *allocator, key, &value))
                        .has_value();
  api.release_model_metadata(metadata);
  if (!read || value == nullptr) return std::nullopt;
  return take_string(api, *allocator, value);
}

Result<std::vector<Value>> Session::run(std::span<const char* const> input_names,
                                        std::span<const OrtValue* const> inputs,
                                        std::span<const char* const> output_names) const {
  std::vector<OrtValue*> raw(output_names.size(), nullptr);
  if (auto status = checked(*api_, api_->run(handle(), nullptr, input_names.data(), inputs.data(), inputs.size(),
                                             output_names.data(), output_names.size(), raw.data()));
      !status) {
    return std::unexpected(status.error());
  }
  std::vector<Value> outputs;
  for (OrtValue* value : raw) outputs.emplace_back(value, ValueDeleter{api_});
  return outputs;
}

Result<Binding> Binding::create(const Session& session) {
  OrtIoBinding* binding = nullptr;
  if (auto status = checked(session.api(), session.api().create_io_binding(session.handle(), &binding)); !status) {
    return std::unexpected(status.error());
  }
  return Binding(session, binding);
}

Status Binding::input(const char* name, const OrtValue* value) {
  return checked(session_->api(), session_->api().bind_input(binding_.get(), name, value));
}

Status Binding::output(const char* name, const OrtValue* value) {
  return checked(session_->api(), session_->api().bind_output(binding_.get(), name, value));
}

Status Binding::output_allocated(const char* name) {
  const Api& api = session_->api();
  MemoryInfo memory{&api};
  if (auto status = checked(api, api.create_cpu_memory_info(device_allocator, memory_type_default, &memory.info));
      !status) {
    return status;
  }
  return checked(api, api.bind_output_to_device(binding_.get(), name, memory.info));
}

Status Binding::run() {
  return checked(session_->api(), session_->api().run_with_binding(session_->handle(), nullptr, binding_.get()));
}

Result<std::vector<Value>> Binding::outputs() {
  const Api& api = session_->api();
  MINUTARI_TRY_CTX(allocator, default_allocator(api), "bound outputs");
  OrtValue** raw = nullptr;
  std::size_t count = 0;
  if (auto status = checked(api, api.get_bound_output_values(binding_.get(), allocator, &raw, &count)); !status) {
    return std::unexpected(status.error());
  }
  std::vector<Value> values;
  for (std::size_t i = 0; i < count; ++i) values.emplace_back(raw[i], ValueDeleter{&api});
  if (raw != nullptr) (void)checked(api, api.allocator_free(allocator, raw));
  return values;
}

}  // namespace minutari::engines::onnx
