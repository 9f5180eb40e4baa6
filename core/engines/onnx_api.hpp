#pragma once

#include <cstddef>
#include <cstdint>

// The part of ONNX Runtime's C interface that our own sessions call, for the runtime that sherpa-onnx ships
// (1.28.2). No header ships with it, so the table is declared here. The runtime hands out one table of function
// pointers whose members only ever grow at its end: a member's place is its identity, so every member below
// sits at its true index (the comment), with unused places filled by `unused_*` slots, and each is checked
// against the real library by tests.
namespace minutari::engines::onnx {

extern "C" {
struct OrtStatus;
struct OrtEnv;
struct OrtSession;
struct OrtSessionOptions;
struct OrtRunOptions;
struct OrtValue;
struct OrtMemoryInfo;
struct OrtIoBinding;
struct OrtTensorTypeAndShapeInfo;
struct OrtModelMetadata;

struct OrtAllocator {
  uint32_t version;
  void* (*alloc)(OrtAllocator* self, size_t size);
  void (*free)(OrtAllocator* self, void* pointer);
  const OrtMemoryInfo* (*info)(const OrtAllocator* self);
};

// Element types, as the ONNX format numbers them.
enum OrtElementType : int { element_float = 1, element_int64 = 7 };
// Error codes the runtime's statuses carry (those we test for).
enum OrtErrorCode : int { error_invalid_argument = 2, error_no_such_file = 3 };
// OrtDeviceAllocator and OrtMemTypeDefault: plain CPU memory.
inline constexpr int device_allocator = 0;
inline constexpr int memory_type_default = 0;

struct Api {
  OrtStatus* (*create_status)(int code, const char* message);  // 0
  int (*get_error_code)(const OrtStatus* status);             // 1
  const char* (*get_error_message)(const OrtStatus* status);  // 2
  OrtStatus* (*create_env)(int logging_level, const char* log_id, OrtEnv** out);  // 3
  void* unused_4_to_6[3];
  OrtStatus* (*create_session)(const OrtEnv* env, const char* model_path, const OrtSessionOptions* options,
                               OrtSession** out);  // 7
  void* unused_8[1];
  OrtStatus* (*run)(OrtSession* session, const OrtRunOptions* run_options, const char* const* input_names,
                    const OrtValue* const* inputs, size_t input_count, const char* const* output_names,
                    size_t output_count, OrtValue** outputs);  // 9
  OrtStatus* (*create_session_options)(OrtSessionOptions** out);  // 10
  void* unused_11_to_23[13];
  OrtStatus* (*set_intra_op_num_threads)(OrtSessionOptions* options, int threads);  // 24
  OrtStatus* (*set_inter_op_num_threads)(OrtSessionOptions* options, int threads);  // 25
  void* unused_26_to_29[4];
  OrtStatus* (*session_get_input_count)(const OrtSession* session, size_t* out);   // 30
  OrtStatus* (*session_get_output_count)(const OrtSession* session, size_t* out);  // 31
  void* unused_32_to_35[4];
  OrtStatus* (*session_get_input_name)(const OrtSession* session, size_t index, OrtAllocator* allocator,
                                       char** out);  // 36
  OrtStatus* (*session_get_output_name)(const OrtSession* session, size_t index, OrtAllocator* allocator,
                                        char** out);  // 37
  void* unused_38_to_48[11];
  OrtStatus* (*create_tensor_with_data_as_ort_value)(const OrtMemoryInfo* info, void* data, size_t data_bytes,
                                                     const int64_t* shape, size_t shape_length, int element_type,
                                                     OrtValue** out);  // 49
  void* unused_50[1];
  OrtStatus* (*get_tensor_mutable_data)(OrtValue* value, void** out);  // 51
  void* unused_52_to_60[9];
  OrtStatus* (*get_dimensions_count)(const OrtTensorTypeAndShapeInfo* info, size_t* out);  // 61
  OrtStatus* (*get_dimensions)(const OrtTensorTypeAndShapeInfo* info, int64_t* out, size_t count);  // 62
  void* unused_63_64[2];
  OrtStatus* (*get_tensor_type_and_shape)(const OrtValue* value, OrtTensorTypeAndShapeInfo** out);  // 65
  void* unused_66_to_68[3];
  OrtStatus* (*create_cpu_memory_info)(int allocator_type, int memory_type, OrtMemoryInfo** out);  // 69
  void* unused_70_to_75[6];
  OrtStatus* (*allocator_free)(OrtAllocator* allocator, void* pointer);  // 76
  void* unused_77[1];
  OrtStatus* (*get_allocator_with_default_options)(OrtAllocator** out);  // 78
  void* unused_79_to_92[14];
  void (*release_status)(OrtStatus* status);              // 93
  void (*release_memory_info)(OrtMemoryInfo* info);       // 94
  void (*release_session)(OrtSession* session);           // 95
  void (*release_value)(OrtValue* value);                 // 96
  void* unused_97_98[2];
  void (*release_tensor_type_and_shape_info)(OrtTensorTypeAndShapeInfo* info);  // 99
  void (*release_session_options)(OrtSessionOptions* options);                  // 100
  void* unused_101_to_110[10];
  OrtStatus* (*session_get_model_metadata)(const OrtSession* session, OrtModelMetadata** out);  // 111
  void* unused_112_to_115[4];
  OrtStatus* (*model_metadata_lookup_custom_metadata_map)(const OrtModelMetadata* metadata, OrtAllocator* allocator,
                                                          const char* key, char** out);  // 116
  void* unused_117[1];
  void (*release_model_metadata)(OrtModelMetadata* metadata);  // 118
  void* unused_119_to_129[11];
  OrtStatus* (*add_session_config_entry)(OrtSessionOptions* options, const char* key, const char* value);  // 130
  void* unused_131_132[2];
  OrtStatus* (*run_with_binding)(OrtSession* session, const OrtRunOptions* run_options,
                                 const OrtIoBinding* binding);             // 133
  OrtStatus* (*create_io_binding)(OrtSession* session, OrtIoBinding** out);  // 134
  void (*release_io_binding)(OrtIoBinding* binding);                         // 135
  OrtStatus* (*bind_input)(OrtIoBinding* binding, const char* name, const OrtValue* value);   // 136
  OrtStatus* (*bind_output)(OrtIoBinding* binding, const char* name, const OrtValue* value);  // 137
  OrtStatus* (*bind_output_to_device)(OrtIoBinding* binding, const char* name,
                                      const OrtMemoryInfo* memory_info);  // 138
  void* unused_139[1];
  OrtStatus* (*get_bound_output_values)(const OrtIoBinding* binding, OrtAllocator* allocator, OrtValue*** out,
                                        size_t* count);  // 140
};

struct ApiBase {
  const Api* (*get_api)(uint32_t version);
  const char* (*get_version_string)();
};
}

// Each member at the place its comment names.
#define MINUTARI_ORT_AT(member, index) \
  static_assert(offsetof(Api, member) == (index) * sizeof(void*), "OrtApi place of " #member)
MINUTARI_ORT_AT(create_env, 3);
MINUTARI_ORT_AT(create_session, 7);
MINUTARI_ORT_AT(run, 9);
MINUTARI_ORT_AT(create_session_options, 10);
MINUTARI_ORT_AT(set_intra_op_num_threads, 24);
MINUTARI_ORT_AT(session_get_input_count, 30);
MINUTARI_ORT_AT(session_get_input_name, 36);
MINUTARI_ORT_AT(create_tensor_with_data_as_ort_value, 49);
MINUTARI_ORT_AT(get_tensor_mutable_data, 51);
MINUTARI_ORT_AT(get_dimensions_count, 61);
MINUTARI_ORT_AT(get_tensor_type_and_shape, 65);
MINUTARI_ORT_AT(create_cpu_memory_info, 69);
MINUTARI_ORT_AT(allocator_free, 76);
MINUTARI_ORT_AT(get_allocator_with_default_options, 78);
MINUTARI_ORT_AT(release_status, 93);
MINUTARI_ORT_AT(release_tensor_type_and_shape_info, 99);
MINUTARI_ORT_AT(release_session_options, 100);
MINUTARI_ORT_AT(session_get_model_metadata, 111);
MINUTARI_ORT_AT(model_metadata_lookup_custom_metadata_map, 116);
MINUTARI_ORT_AT(release_model_metadata, 118);
MINUTARI_ORT_AT(add_session_config_entry, 130);
MINUTARI_ORT_AT(run_with_binding, 133);
MINUTARI_ORT_AT(bind_output_to_device, 138);
MINUTARI_ORT_AT(get_bound_output_values, 140);
#undef MINUTARI_ORT_AT

// The interface version asked for: every member above was in the table by then, at the same place.
inline constexpr uint32_t api_version = 13;

// The runtime whose table the tests proved member by member; another one is not used.
inline constexpr const char* proven_runtime_version = "1.28.2";

}  // namespace minutari::engines::onnx
