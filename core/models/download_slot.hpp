#pragma once

#include "core/error.hpp"
#include "core/models/download.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The state of one downloadable model as the settings screen polls it, and the one way a download moves it:
// absent or ready as the disk says, downloading while a download runs, failed with the cause of the last
// failure until the next download. A running or failed download is never re-derived from the disk.
namespace minutari::models {

// The state of a model that can be downloaded, as the settings screen shows it.
enum VariantCode : uint8_t {
  variant_absent = 0,
  variant_downloading = 1,
  variant_ready = 2,
  variant_failed = 3,
};

// Names a download in refusals, logs and its thread: `kind` "whisper" and `model_id` "large-v3-turbo-q5_0"
// read "whisper model large-v3-turbo-q5_0".
struct DownloadName {
  std::string_view kind;
  std::string_view model_id;

  std::string label() const;
};

class DownloadSlot {
 public:
  // The state code; from the disk, through `complete_on_disk`, unless a download runs or the last one failed.
  // A ready model's progress reads 1.0.
  uint8_t status(const std::function<bool()>& complete_on_disk);
  float progress() const { return progress_.load(); }
  // The cause of the last failure; "" when there is none.
  std::string last_error();

  // Runs `fetch` on a detached thread of its own and returns at once; refused while a download of this slot
  // runs. A thread that cannot start leaves the slot failed with the reason, since nothing will finish it.
  Status start(const DownloadName& name, std::function<Status(const Progress&)> fetch);

  // Runs `fetch` (returning a Result) on the calling thread, also while a started download runs: the download
  // routine lets one writer at a time at a file, so this one waits for it and finds its file. The slot keeps
  // the cause of a failure; the returned error also names the download.
  template <typename Fetch>
  auto run_here(const DownloadName& name, const Fetch& fetch) {
    mark_downloading();
    auto fetched = fetch(progress_sink());
    if (!fetched) {
      finish(fetched.error().text());
      fetched.error().context("download " + std::string(name.model_id));
    } else {
      finish(std::nullopt);
    }
    return fetched;
  }

 private:
  Status claim(const DownloadName& name);
  void mark_downloading();
  // Ready when `failure` is empty, else failed with it.
  void finish(std::optional<std::string> failure);
  Progress progress_sink();

  std::mutex mutex_;
  uint8_t code_ = variant_absent;
  std::optional<std::string> last_error_;
  std::atomic<float> progress_{0.0F};
};

}  // namespace minutari::models
