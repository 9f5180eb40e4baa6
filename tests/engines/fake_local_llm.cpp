// A scripted stand-in for libminutari_local_llm.so: the four C functions answer from queues the test fills,
// record what they were asked, count the memory they hand out and notice two threads inside at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/work.hpp"

namespace {

struct ScriptedReply {
  int32_t status;
  bool has_reply;
  std::string reply;
  bool has_error;
  std::string error;
};

struct ScriptedEmbedding {
  int32_t status;
  std::vector<float> values;
  bool has_error;
  std::string error;
};

struct Call {
  std::string model;
  std::string system;
  std::string user;
  uint32_t max_tokens;
  uint32_t template_flag;
};

std::mutex state;
std::deque<ScriptedReply> replies;
std::deque<ScriptedEmbedding> embeddings;
std::vector<Call> calls;
std::string last_embed_text;
int32_t last_embed_option = -1;
std::set<const void*> live;
int bad_frees = 0;
std::atomic<int> inside{0};
std::atomic<int> most_inside{0};

// Widens the window in which a second thread would be noticed.
struct Inside {
  Inside() {
    const int now = ++inside;
    int seen = most_inside.load();
    while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
    }
    minutari::test::take_time(std::chrono::milliseconds(1));
  }
  ~Inside() { --inside; }
};

char* hand_out(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  live.insert(copy);
  return copy;
}

void take_back(const void* pointer) {
  if (live.erase(pointer) == 0) ++bad_frees;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t local_llm_summarize_v2(const char* model_path, const char* system,
                                                                      const char* user, uint32_t max_tokens,
                                                                      uint32_t template_flag, char** reply,
                                                                      char** error) {
  const Inside guard;
  const std::lock_guard lock(state);
  calls.push_back({model_path, system, user, max_tokens, template_flag});
  ScriptedReply next{0, true, "scripted reply", false, ""};
  if (!replies.empty()) {
    next = replies.front();
    replies.pop_front();
  }
  if (next.has_reply) *reply = hand_out(next.reply);
  if (next.has_error) *error = hand_out(next.error);
  return next.status;
}

__attribute__((visibility("default"))) int32_t local_llm_embed_v1(const char*, const char* text, int32_t option,
                                                                  float** values, uint32_t* count, char** error) {
  const Inside guard;
  const std::lock_guard lock(state);
  last_embed_text = text;
  last_embed_option = option;
  ScriptedEmbedding next{0, {1.0F, 0.0F}, false, ""};
  if (!embeddings.empty()) {
    next = embeddings.front();
    embeddings.pop_front();
  }
  if (!next.values.empty() || next.status == 0) {
    auto* copy = static_cast<float*>(std::malloc(std::max<std::size_t>(next.values.size(), 1) * sizeof(float)));
    std::copy(next.values.begin(), next.values.end(), copy);
    live.insert(copy);
    *values = copy;
    *count = static_cast<uint32_t>(next.values.size());
  }
  if (next.has_error) *error = hand_out(next.error);
  return next.status;
}

__attribute__((visibility("default"))) void local_llm_free(char* text) {
  const Inside guard;
  const std::lock_guard lock(state);
  take_back(text);
  std::free(text);
}

__attribute__((visibility("default"))) void local_llm_free_floats(float* values, uint32_t) {
  const Inside guard;
  const std::lock_guard lock(state);
  take_back(values);
  std::free(values);
}

// Forgets the script, the calls and the counts: the library stays loaded for the whole process, and each
// test starts from nothing.
__attribute__((visibility("default"))) void fake_llm_reset() {
  const std::lock_guard lock(state);
  replies.clear();
  embeddings.clear();
  calls.clear();
  last_embed_text.clear();
  last_embed_option = -1;
  live.clear();
  bad_frees = 0;
  most_inside = 0;
}

// The script. A null text means the slot is left empty.
__attribute__((visibility("default"))) void fake_llm_push_reply(int32_t status, const char* reply,
                                                                const char* error) {
  const std::lock_guard lock(state);
  replies.push_back({status, reply != nullptr, reply ? reply : "", error != nullptr, error ? error : ""});
}

__attribute__((visibility("default"))) void fake_llm_push_embedding(int32_t status, const float* values,
                                                                    uint32_t count, const char* error) {
  const std::lock_guard lock(state);
  embeddings.push_back({status, std::vector<float>(values, values + count), error != nullptr, error ? error : ""});
}

__attribute__((visibility("default"))) int fake_llm_call_count() {
  const std::lock_guard lock(state);
  return static_cast<int>(calls.size());
}

// Field 0 model path, 1 system, 2 user; valid until the next call.
__attribute__((visibility("default"))) const char* fake_llm_call_text(int call, int field) {
  const std::lock_guard lock(state);
  const Call& recorded = calls.at(static_cast<std::size_t>(call));
  return (field == 0 ? recorded.model : field == 1 ? recorded.system : recorded.user).c_str();
}

__attribute__((visibility("default"))) uint32_t fake_llm_call_number(int call, int field) {
  const std::lock_guard lock(state);
  const Call& recorded = calls.at(static_cast<std::size_t>(call));
  return field == 0 ? recorded.max_tokens : recorded.template_flag;
}

// The text and option of the latest embedding asked for; the text is valid until the next one.
__attribute__((visibility("default"))) const char* fake_llm_last_embed_text() {
  const std::lock_guard lock(state);
  return last_embed_text.c_str();
}

__attribute__((visibility("default"))) int32_t fake_llm_last_embed_option() {
  const std::lock_guard lock(state);
  return last_embed_option;
}

__attribute__((visibility("default"))) int fake_llm_live_allocations() {
  const std::lock_guard lock(state);
  return static_cast<int>(live.size());
}

__attribute__((visibility("default"))) int fake_llm_bad_frees() {
  const std::lock_guard lock(state);
  return bad_frees;
}

__attribute__((visibility("default"))) int fake_llm_most_threads_inside() { return most_inside.load(); }
}
