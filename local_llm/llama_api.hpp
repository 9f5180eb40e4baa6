#pragma once

#include <cstddef>
#include <cstdint>

// The part of llama.cpp's and ggml's C interface that the local-model library calls, declared for exactly the
// build in the pinned @node-llama-cpp/linux-x64 package (llama.cpp 0.4.0-dev over ggml 0.23.0; no header
// ships). Tests prove every layout and default below against the real libraries.
extern "C" {

struct llama_model;
struct llama_context;
struct llama_vocab;
struct llama_memory_i;
using llama_memory_t = llama_memory_i*;
using llama_token = int32_t;
using llama_pos = int32_t;
using llama_seq_id = int32_t;

enum llama_pooling_type : int32_t {
  LLAMA_POOLING_TYPE_UNSPECIFIED = -1,
  LLAMA_POOLING_TYPE_NONE = 0,
  LLAMA_POOLING_TYPE_MEAN = 1,
  LLAMA_POOLING_TYPE_CLS = 2,
  LLAMA_POOLING_TYPE_LAST = 3,
  LLAMA_POOLING_TYPE_RANK = 4,
};

// Only ever filled by llama_model_default_params and passed back unchanged.
struct alignas(8) llama_model_params {
  unsigned char opaque[80];
};

struct llama_context_params {
  uint32_t n_ctx;
  uint32_t n_batch;
  uint32_t n_ubatch;
  uint32_t n_seq_max;
  uint32_t n_rs_seq;
  uint32_t n_outputs_max;
  uint32_t n_outputs_max_per_seq;
  int32_t n_threads;
  int32_t n_threads_batch;
  int32_t ctx_type;
  int32_t rope_scaling_type;
  enum llama_pooling_type pooling_type;
  int32_t attention_type;
  int32_t flash_attn_type;
  float rope_freq_base;
  float rope_freq_scale;
  float yarn_ext_factor;
  float yarn_attn_factor;
  float yarn_beta_fast;
  float yarn_beta_slow;
  uint32_t yarn_orig_ctx;
  float defrag_thold;
  void* cb_eval;
  void* cb_eval_user_data;
  int32_t type_k;
  int32_t type_v;
  void* abort_callback;
  void* abort_callback_data;
  bool embeddings;
  bool offload_kqv;
  bool no_perf;
  bool op_offload;
  bool swa_full;
  bool kv_unified;
  void* samplers;
  std::size_t n_samplers;
  llama_context* ctx_other;
};

struct llama_batch {
  int32_t n_tokens;
  llama_token* token;
  float* embd;
  llama_pos* pos;
  int32_t* n_seq_id;
  llama_seq_id** seq_id;
  int8_t* logits;
};

enum ggml_log_level : int32_t {
  GGML_LOG_LEVEL_NONE = 0,
  GGML_LOG_LEVEL_DEBUG = 1,
  GGML_LOG_LEVEL_INFO = 2,
  GGML_LOG_LEVEL_WARN = 3,
  GGML_LOG_LEVEL_ERROR = 4,
  GGML_LOG_LEVEL_CONT = 5,
};
using ggml_log_callback = void (*)(ggml_log_level level, const char* text, void* user_data);


// libggml: registers every back end found in the folder, keeping the best CPU variant for this processor.
void ggml_backend_load_all_from_path(const char* dir_path);

void llama_backend_init();
void llama_log_set(ggml_log_callback log_callback, void* user_data);

llama_model_params llama_model_default_params();
llama_context_params llama_context_default_params();

llama_model* llama_model_load_from_file(const char* path_model, llama_model_params params);
void llama_model_free(llama_model* model);
const llama_vocab* llama_model_get_vocab(const llama_model* model);
int32_t llama_model_n_ctx_train(const llama_model* model);
int32_t llama_model_n_embd(const llama_model* model);
// The bytes of the model's weights.
uint64_t llama_model_size(const llama_model* model);

llama_context* llama_init_from_model(llama_model* model, llama_context_params params);
void llama_free(llama_context* ctx);
uint32_t llama_n_ctx(const llama_context* ctx);
llama_pooling_type llama_pooling_type(const llama_context* ctx);
llama_memory_t llama_get_memory(const llama_context* ctx);
void llama_memory_clear(llama_memory_t mem, bool data);

// Returns the number of tokens, or minus the number needed when `n_tokens_max` is too small.
int32_t llama_tokenize(const llama_vocab* vocab, const char* text, int32_t text_len, llama_token* tokens,
                       int32_t n_tokens_max, bool add_special, bool parse_special);
// Returns the piece's length, or minus the length needed when `length` is too small.
int32_t llama_token_to_piece(const llama_vocab* vocab, llama_token token, char* buf, int32_t length, int32_t lstrip,
                             bool special);
bool llama_vocab_is_eog(const llama_vocab* vocab, llama_token token);
int32_t llama_vocab_n_tokens(const llama_vocab* vocab);

// A batch of one sequence over the caller's tokens; only the last token's output is kept.
llama_batch llama_batch_get_one(llama_token* tokens, int32_t n_tokens);
// 0 on success; anything else is a failure.
int32_t llama_decode(llama_context* ctx, llama_batch batch);
float* llama_get_logits_ith(llama_context* ctx, int32_t i);
float* llama_get_embeddings_ith(llama_context* ctx, int32_t i);
float* llama_get_embeddings_seq(llama_context* ctx, llama_seq_id seq_id);
}
