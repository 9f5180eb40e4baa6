#include "tests/app/testing/ManualOutputClock.h"

#include <mutex>

namespace minutari::test {

struct ManualOutputClock::Shared {
  std::mutex mutex;
  const void* current = nullptr;
  app::AudioOutput::Render render;
  bool playing = false;
  std::vector<float> rendered;
  int opened = 0;
  int discards = 0;
  double rendersOnDiscard = 0;
  std::optional<QString> failure;
};

namespace {

// While the output plays: renders `secs` of audio in 10 ms blocks and keeps it as heard.
void renderHeard(ManualOutputClock::Shared& shared, double secs) {
  constexpr int64_t blockFrames = 480;
  app::AudioOutput::Render render;
  {
    const std::lock_guard lock(shared.mutex);
    if (!shared.playing) return;
    render = shared.render;
  }
  auto frames = static_cast<int64_t>(secs * app::AudioOutput::sampleRate);
  std::vector<float> block;
  while (frames > 0) {
    const int64_t count = std::min(frames, blockFrames);
    block.assign(static_cast<size_t>(count * app::AudioOutput::channels), 0.0F);
    render(block);
    const std::lock_guard lock(shared.mutex);
    shared.rendered.insert(shared.rendered.end(), block.begin(), block.end());
    frames -= count;
  }
}

class ManualAudioOutput final : public app::AudioOutput {
 public:
  explicit ManualAudioOutput(std::shared_ptr<ManualOutputClock::Shared> shared) : shared_(std::move(shared)) {}
  ~ManualAudioOutput() override { close(); }

  std::expected<void, QString> open(Render render, Lost) override {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->failure) return std::unexpected(*shared_->failure);
    ++shared_->opened;
    shared_->current = this;
    shared_->render = std::move(render);
    shared_->playing = false;
    return {};
  }
  void setPlaying(bool playing) override {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->current == this) shared_->playing = playing;
  }
  void discardQueued() override {
    double secs = 0;
    {
      const std::lock_guard lock(shared_->mutex);
      ++shared_->discards;
      secs = shared_->rendersOnDiscard;
    }
    renderHeard(*shared_, secs);
  }
  int64_t queuedFrames() const override { return 0; }
  void close() override {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->current != this) return;
    shared_->current = nullptr;
    shared_->render = nullptr;
    shared_->playing = false;
  }

 private:
  std::shared_ptr<ManualOutputClock::Shared> shared_;
};

}  // namespace

ManualOutputClock::ManualOutputClock() : shared_(std::make_shared<Shared>()) {}

app::MeetingAudioPlayer::OutputFactory ManualOutputClock::factory() {
  return [shared = shared_] { return std::make_unique<ManualAudioOutput>(shared); };
}

void ManualOutputClock::advance(double secs) { renderHeard(*shared_, secs); }

void ManualOutputClock::renderWhenDiscarding(double secs) {
  const std::lock_guard lock(shared_->mutex);
  shared_->rendersOnDiscard = secs;
}

bool ManualOutputClock::playing() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->playing;
}

std::vector<float> ManualOutputClock::takeRendered() {
  const std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->rendered, {});
}

int ManualOutputClock::outputsOpened() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->opened;
}

int ManualOutputClock::discards() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->discards;
}

void ManualOutputClock::failOpens(QString reason) {
  const std::lock_guard lock(shared_->mutex);
  shared_->failure = std::move(reason);
}

}  // namespace minutari::test
