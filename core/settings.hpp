#pragma once

#include "core/error.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

// The user's choices: one record held in memory for the whole process and kept in "settings.json" at the top
// of the library folder. The file is read once, by the first settings operation, and rewritten whole on every
// change. API keys are never part of it (see api_keys.hpp).
namespace minutari::settings {

constexpr std::string_view log_target = "minutari_core::settings";

// A choice is stored in the file by its name and carried through the core interface as its code, the
// position of its name in the list.
enum class SummaryBackend : uint8_t { disabled, local, anthropic, openai, local_server };
enum class WhisperModel : uint8_t { turbo_q5, turbo_q8, large_q5, large_f16 };
enum class TranscriptionBackend : uint8_t { local, openai };
enum class DiarizationBackend : uint8_t { local, openai };
enum class QwenModel : uint8_t { small15_b, medium3_b, large7_b, gemma3_1b, gemma3_4b, gemma3_12b, gemma3_27b };
enum class DiarizationModel : uint8_t { resnet293, resnet34, campplus, campplus_common, eres2netv2_common };

template <class Choice>
struct ChoiceNames;
template <>
struct ChoiceNames<SummaryBackend> {
  static constexpr std::array<std::string_view, 5> names{"disabled", "local", "anthropic", "openai", "local-server"};
};
template <>
struct ChoiceNames<WhisperModel> {
  static constexpr std::array<std::string_view, 4> names{"turbo-q5", "turbo-q8", "large-q5", "large-f16"};
};
template <>
struct ChoiceNames<TranscriptionBackend> {
  static constexpr std::array<std::string_view, 2> names{"local", "openai"};
};
template <>
struct ChoiceNames<DiarizationBackend> {
  static constexpr std::array<std::string_view, 2> names{"local", "openai"};
};
template <>
struct ChoiceNames<QwenModel> {
  static constexpr std::array<std::string_view, 7> names{"small15-b",  "medium3-b",  "large7-b", "gemma3-1b",
                                                         "gemma3-4b", "gemma3-12b", "gemma3-27b"};
};
template <>
struct ChoiceNames<DiarizationModel> {
  static constexpr std::array<std::string_view, 5> names{"resnet293", "resnet34", "campplus", "campplus-common",
                                                         "eres2netv2-common"};
};

template <class T>
concept Choice = requires { ChoiceNames<T>::names; };

template <Choice C>
constexpr std::string_view name_of(C choice) {
  return ChoiceNames<C>::names[static_cast<std::size_t>(choice)];
}

std::string default_local_server_url();
std::string default_openai_transcribe_model();

// Fields in the order the file stores them.
struct Settings {
  SummaryBackend summary_backend = SummaryBackend::disabled;
  std::string anthropic_model = "claude-haiku-4-5";
  std::string openai_model = "gpt-4o-mini";
  WhisperModel whisper_model = WhisperModel::turbo_q5;
  TranscriptionBackend transcription_backend = TranscriptionBackend::local;
  std::string openai_transcribe_model = default_openai_transcribe_model();
  DiarizationBackend diarization_backend = DiarizationBackend::local;
  QwenModel qwen_model = QwenModel::medium3_b;
  bool onboarding_complete = false;
  bool record_window = false;
  std::string local_server_url = default_local_server_url();
  // Empty: no model chosen.
  std::string local_server_model;
  DiarizationModel diarization_model = DiarizationModel::resnet293;
  // Empty or white space: the built-in prompt.
  std::string summary_prompt;
  std::string speaker_id_prompt;
  std::string category_prompt;
  bool semantic_search_enabled = false;
  // How much the playback copies may take before the least recently played go: 2 GB, about three hours
  // of meetings.
  uint64_t playback_cache_limit_bytes = 2'000'000'000;

  bool operator==(const Settings&) const = default;
};

// The cached record and the file behind it. The process holds one (`CACHED`, used by the functions below);
// tests make their own.
class Store {
 public:
  // Reads the file. A missing or unreadable file gives the defaults silently; an invalid one gives the
  // defaults with a warning, and the next save first keeps it as "settings.json.bad".
  Store();

  Settings current() const;
  // Writes the whole record and, only when that succeeded, makes it the cached one. Saves run one at a time.
  Status save(const Settings& settings);
  // Applies `change` to the current record and saves the result, with no other save in between, so that
  // concurrent changes never lose one another. `change` must not save through this store itself.
  Status update(const std::function<void(Settings&)>& change);

 private:
  Status save_serialised(const Settings& settings);

  mutable std::shared_mutex cache_lock_;
  Settings cached_;
  std::mutex save_lock_;
  // The file found invalid at load, until a save has kept a copy of it. Guarded by save_lock_.
  std::optional<std::filesystem::path> unreadable_;
};

// The process's store, loaded by its first use and never destroyed.
Store& CACHED();

Settings current();
Status save(const Settings& settings);
Status update(const std::function<void(Settings&)>& change);

Status set_onboarding_complete(bool done);
Status set_record_window(bool on);
Status set_semantic_search_enabled(bool on);
Status set_playback_cache_limit_bytes(uint64_t bytes);
bool onboarding_complete();
bool record_window();
bool semantic_search_enabled();
uint64_t playback_cache_limit_bytes();

}  // namespace minutari::settings
