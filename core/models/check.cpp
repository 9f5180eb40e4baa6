#include "core/models/check.hpp"

#include "core/engines/sherpa_api.hpp"
#include "core/engines/sherpa_whisper.hpp"
#include "core/file_io.hpp"
#include "core/log.hpp"
#include "core/file_stamp.hpp"
#include "core/models/hash_record.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace minutari::models {
namespace {

constexpr std::string_view log_target = "minutari_core::models::check";

// The child is this same program, started again with this variable naming the engine and the files as its
// arguments; a constructor below answers before main runs.
constexpr const char* child_variable = "MINUTARI_MODEL_CHECK";

enum ChildExit : int { loaded = 0, refused = 2, engine_unavailable = 3, bad_request = 4 };

const char* engine_name(Engine engine) { return engine == Engine::whisper ? "whisper" : "speaker-embedding"; }

int open_in_engine(std::string_view engine, const std::vector<std::filesystem::path>& files) {
  auto api = engines::sherpa::api();
  if (!api) return engine_unavailable;
  if (engine == engine_name(Engine::whisper)) {
    if (files.size() < 3) return bad_request;
    engines::whisper::ModelFiles model{files[0], files[1], files[2], {}};
    return engines::whisper::create_recognizer(**api, model, 1) ? loaded : refused;
  }
  if (engine == engine_name(Engine::speaker_embedding)) {
    if (files.size() != 1) return bad_request;
    engines::sherpa::SherpaOnnxSpeakerEmbeddingExtractorConfig config{files[0].c_str(), 1, 0, "cpu"};
    const auto* extractor = (*api)->create_speaker_embedding_extractor(&config);
    if (!extractor) return refused;
    (*api)->destroy_speaker_embedding_extractor(extractor);
    return loaded;
  }
  return bad_request;
}

// Runs in every program that links the check, before main; does nothing unless this is a check child.
__attribute__((constructor)) void answer_model_check(int argc, char** argv, char**) {
  const char* engine = std::getenv(child_variable);
  if (!engine) return;
  std::vector<std::filesystem::path> files(argv + 1, argv + argc);
  _exit(open_in_engine(engine, files));
}

std::filesystem::path memo_path(const std::filesystem::path& file) {
  auto memo = file;
  memo += ".verified";
  return memo;
}

bool remembered_good(const std::filesystem::path& file) {
  const auto stamp = file_stamp(file);
  if (!stamp) return false;
  std::ifstream in(memo_path(file));
  FileStamp remembered;
  return static_cast<bool>(in >> remembered.size >> remembered.mtime_ns) && remembered == *stamp;
}

// Replaced whole, so a torn write never reads as a verdict; a memo that cannot be written only costs a
// check next time.
void remember_good(const std::filesystem::path& file) {
  const auto stamp = file_stamp(file);
  if (!stamp) return;
  (void)file_io::replace_atomically(memo_path(file), fmt::format("{} {}\n", stamp->size, stamp->mtime_ns));
}

Result<std::string> own_executable() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(Error(error.message()).context("find own executable"));
  return executable.string();
}

// The child's wait status, or an error when it could not be started.
Result<int> run_child(Engine engine, std::span<const std::filesystem::path> files) {
  MINUTARI_TRY_CTX(executable, own_executable(), "start child");

  std::vector<std::string> arguments{executable};
  for (const auto& file : files) arguments.push_back(file.string());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const std::string marker = std::string(child_variable) + "=";
  std::string variable = marker + engine_name(engine);
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string_view(*entry).starts_with(marker)) continue;
    envp.push_back(*entry);
  }
  envp.push_back(variable.data());
  envp.push_back(nullptr);

  // The engine's own lines on either stream are discarded: they are not part of the core's log.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::unexpected(Error(std::strerror(spawned)).context("start child"));

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(Error(std::strerror(errno)).context("wait for child"));
  }
  return status;
}

// Whether the child's end says the files are broken, rather than that the check itself could not be made.
Result<bool> files_broken(int status, const std::filesystem::path& first) {
  if (WIFEXITED(status)) {
    switch (WEXITSTATUS(status)) {
      case loaded:
        return false;
      case engine_unavailable:
        return fail("the engine could not be loaded");
      case bad_request:
        return fail("wrong file set for " + first.string());
      default:  // refused, or the engine ended the process itself
        return true;
    }
  }
  // A kill from outside (typically for memory) says nothing about the files.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
    return fail(first.string() + " was killed");
  }
  return true;
}

}  // namespace

Status verify_model_files(Engine engine, std::span<const std::filesystem::path> files) {
  if (files.empty()) return fail("model check: no files");
  for (const auto& file : files) {
    if (!file_stamp(file)) return fail("model check: " + file.string() + " is missing");
  }
  bool all_known = true;
  for (const auto& file : files) all_known = all_known && remembered_good(file);
  if (all_known) return {};

  if (auto api = engines::sherpa::api(); !api) return std::unexpected(Error(api.error()).context("model check"));
  MINUTARI_TRY_CTX(status, run_child(engine, files), "model check");
  MINUTARI_TRY_CTX(broken, files_broken(status, files.front()), "model check");
  if (!broken) {
    for (const auto& file : files) remember_good(file);
    return {};
  }

  std::optional<std::filesystem::path> first_deleted;
  for (const auto& file : files) {
    if (remembered_good(file)) continue;
    MINUTARI_LOG_WARN("model file is corrupt: {}, deleting it", file.string());
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    std::filesystem::remove(memo_path(file), ignored);
    forget_sha256(file);
    if (!first_deleted) first_deleted = file;
  }
  return fail("model file is corrupt: " + first_deleted.value_or(files.front()).string());
}

}  // namespace minutari::models
