#include "core/engines/local_llm.hpp"

#include "core/log.hpp"
#include "core/text.hpp"

#include <dlfcn.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

namespace minutari::engines::local_llm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view log_target = "minutari_core::engines::local_llm";

std::atomic<Library*>& stored_library() {
  static auto* cell = new std::atomic<Library*>(nullptr);
  return *cell;
}

bool exists_following_links(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// The variable's value when it is valid UTF-8 and names something that exists.
std::optional<fs::path> path_from_environment() {
  const char* value = std::getenv(path_variable);
  if (!value) return std::nullopt;
  const std::string_view bytes(value);
  if (text::valid_utf8(bytes) != bytes || !exists_following_links(bytes)) return std::nullopt;
  return fs::path(bytes);
}

Result<fs::path> library_path() {
  if (auto chosen = path_from_environment()) return *chosen;
  std::error_code error;
  const auto executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(Error(error.message()).context("current_exe"));
  const fs::path folder = executable.has_parent_path() ? executable.parent_path() : fs::path(".");
  std::vector<fs::path> candidates{folder / library_file_name, folder / ".." / library_file_name};
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    candidates.push_back(folder.parent_path() / "lib" / library_file_name);
  }
  for (const auto& candidate : candidates) {
    if (exists_following_links(candidate)) return candidate;
  }
  return fail(fmt::format("local-llm shared library `{}` not found (looked in ${} and near {})", library_file_name,
                          path_variable, folder.string()));
}

template <class Function>
Status resolve(void* handle, const char* name, Function& slot) {
  dlerror();
  void* symbol = dlsym(handle, name);
  if (!symbol) {
    const char* why = dlerror();
    return std::unexpected(Error(why ? why : "undefined symbol").context(std::string("symbol ") + name));
  }
  slot = reinterpret_cast<Function>(symbol);
  return {};
}

Result<std::unique_ptr<Library>> open(const fs::path& path) {
  MINUTARI_LOG_INFO("loading local-llm dylib from {}", path.string());
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return std::unexpected(Error(dlerror()).context("dlopen " + path.string()));
  auto library = std::make_unique<Library>();
  library->handle = handle;
  for (Status step : {resolve(handle, "local_llm_summarize_v2", library->summarize_v2),
                      resolve(handle, "local_llm_free", library->free_text),
                      resolve(handle, "local_llm_embed_v1", library->embed_v1),
                      resolve(handle, "local_llm_free_floats", library->free_floats)}) {
    if (!step) {
      dlclose(handle);
      return std::unexpected(std::move(step.error()));
    }
  }
  return library;
}

// Texts cross the boundary NUL-terminated, so one with a NUL inside would arrive cut short.
Status free_of_nul(std::string_view text, const char* what) {
  if (text.find('\0') != std::string_view::npos) return fail(std::string(what) + " contained NUL");
  return {};
}

}  // namespace

Result<Library*> lib() {
  auto& cell = stored_library();
  if (Library* stored = cell.load(std::memory_order_acquire)) return stored;
  auto path = library_path();
  if (!path) return std::unexpected(std::move(path.error()));
  auto opened = open(*path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  Library* candidate = opened->release();
  Library* expected = nullptr;
  if (cell.compare_exchange_strong(expected, candidate, std::memory_order_acq_rel)) return candidate;
  dlclose(candidate->handle);
  delete candidate;
  return expected;
}

std::optional<std::string> take_c_string(Library& library, char*& slot) {
  char* text = std::exchange(slot, nullptr);
  if (!text) return std::nullopt;
  std::string copy = text::valid_utf8(text);
  const std::lock_guard guard(library.lock);
  library.free_text(text);
  return copy;
}

Result<std::string> call_summarize(const fs::path& model, std::string_view system, std::string_view user,
                                   uint32_t max_tokens, uint32_t template_flag) {
  auto found = lib();
  if (!found) return std::unexpected(std::move(found.error()));
  Library* library = *found;
  // The model's path goes over as its bytes: a library under a folder named in Latin-1 still names its file.
  const std::string& model_text = model.native();
  for (Status checked : {free_of_nul(model_text, "model path"), free_of_nul(system, "system prompt"),
                         free_of_nul(user, "user prompt")}) {
    if (!checked) return std::unexpected(std::move(checked.error()));
  }
  const std::string system_text(system);
  const std::string user_text(user);

  char* reply = nullptr;
  char* error = nullptr;
  const auto started = std::chrono::steady_clock::now();
  int32_t status = 0;
  {
    const std::lock_guard guard(library->lock);
    status = library->summarize_v2(model_text.c_str(), system_text.c_str(), user_text.c_str(), max_tokens,
                                   template_flag, &reply, &error);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  MINUTARI_LOG_INFO("⏱ local-llm call ({} prompt chars, max {} tokens): {:.2f}s", user.size(), max_tokens,
                    elapsed.count());

  auto error_text = take_c_string(*library, error);
  auto reply_text = take_c_string(*library, reply);
  if (status != 0) return fail("local-llm: " + error_text.value_or("unknown local_llm error"));
  if (!reply_text) return fail("local-llm returned ok but no output");
  return std::move(*reply_text);
}

Result<std::vector<float>> call_embed(const fs::path& model, std::string_view text, int32_t option) {
  auto found = lib();
  if (!found) return std::unexpected(std::move(found.error()));
  Library* library = *found;
  const std::string& model_text = model.native();
  for (Status checked : {free_of_nul(model_text, "model path"), free_of_nul(text, "embed text")}) {
    if (!checked) return std::unexpected(std::move(checked.error()));
  }
  const std::string input(text);

  float* values = nullptr;
  uint32_t count = 0;
  char* error = nullptr;
  int32_t status = 0;
  {
    const std::lock_guard guard(library->lock);
    status = library->embed_v1(model_text.c_str(), input.c_str(), option, &values, &count, &error);
  }
  auto error_text = take_c_string(*library, error);
  // Whatever the library stored goes back to it, also beside a failure.
  std::vector<float> vector;
  if (values) {
    if (status == 0) vector.assign(values, values + count);
    const std::lock_guard guard(library->lock);
    library->free_floats(values, count);
  }
  if (status != 0) return fail("local-llm embed: " + error_text.value_or("unknown local_llm embed error"));
  if (vector.empty()) return fail("local-llm embed returned ok but no vector");
  return vector;
}

}  // namespace minutari::engines::local_llm
