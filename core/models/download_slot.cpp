#include "core/models/download_slot.hpp"

#include "core/log.hpp"

#include <system_error>
#include <thread>
#include <utility>

namespace minutari::models {

std::string DownloadName::label() const { return std::string(kind) + " model " + std::string(model_id); }

uint8_t DownloadSlot::status(const std::function<bool()>& complete_on_disk) {
  {
    const std::lock_guard guard(mutex_);
    if (code_ == variant_downloading || code_ == variant_failed) return code_;
  }
  const bool ready = complete_on_disk();
  const std::lock_guard guard(mutex_);
  // A download may have started, or failed, while the disk was looked at; its state wins.
  if (code_ == variant_absent || code_ == variant_ready) {
    code_ = ready ? variant_ready : variant_absent;
    if (ready) progress_.store(1.0F);
  }
  return code_;
}

std::string DownloadSlot::last_error() {
  const std::lock_guard guard(mutex_);
  return last_error_.value_or("");
}

Status DownloadSlot::start(const DownloadName& name, std::function<Status(const Progress&)> fetch) {
  if (auto claimed = claim(name); !claimed) return claimed;
  try {
    std::thread([this, name, fetch = std::move(fetch)] {
      name_this_thread(std::string(name.kind) + "-dl-" + std::string(name.model_id));
      const auto fetched = fetch(progress_sink());
      if (!fetched) MINUTARI_LOG_ERROR("{} download failed: {}", name.label(), fetched.error().text());
      finish(fetched ? std::nullopt : std::optional(fetched.error().text()));
    }).detach();
  } catch (const std::system_error& spawn_failure) {
    Error error = Error(spawn_failure.code().message()).context("spawn " + name.label() + " download thread");
    finish(error.text());
    return std::unexpected(std::move(error));
  }
  return {};
}

Status DownloadSlot::claim(const DownloadName& name) {
  {
    const std::lock_guard guard(mutex_);
    if (code_ == variant_downloading) return fail(name.label() + " download already in progress");
    code_ = variant_downloading;
    last_error_.reset();
  }
  progress_.store(0.0F);
  return {};
}

void DownloadSlot::mark_downloading() {
  const std::lock_guard guard(mutex_);
  code_ = variant_downloading;
  last_error_.reset();
}

void DownloadSlot::finish(std::optional<std::string> failure) {
  const std::lock_guard guard(mutex_);
  code_ = failure ? variant_failed : variant_ready;
  last_error_ = std::move(failure);
  if (!last_error_) progress_.store(1.0F);
}

Progress DownloadSlot::progress_sink() {
  return [this](float fraction) { progress_.store(fraction); };
}

}  // namespace minutari::models
