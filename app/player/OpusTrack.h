#pragma once

#include "app/player/PlaybackTrack.h"
#include "app/support/FilePath.h"

#include <QString>

#include <expected>
#include <memory>
#include <vector>

struct OggOpusFile;

namespace minutari::app {

// A stored Ogg Opus track played straight from its file: decoded at 48 kHz with its header's output gain
// from wherever playback is, so a meeting plays at once without a decoded copy. A jump lands on the exact
// frame asked for.
class OpusTrack : public PlaybackTrack {
 public:
  // Fails with the reason when the file is not an Ogg Opus stream this reader can seek in.
  static std::expected<std::unique_ptr<OpusTrack>, QString> open(const FilePath& path);
  ~OpusTrack() override;
  OpusTrack(const OpusTrack&) = delete;
  OpusTrack& operator=(const OpusTrack&) = delete;

  int64_t frames() const override { return frames_; }
  void mixInto(int64_t first, std::span<float> stereo, float gain) override;

 private:
  OpusTrack(OggOpusFile* file, int64_t frames);
  // Decodes `count` frames from `first` into the scratch buffer; returns how many it got.
  int64_t decode(int64_t first, int64_t count);

  OggOpusFile* file_;
  int64_t frames_;
  // The frame the next read returns; -1 after a failed jump, so the next read jumps again.
  int64_t position_ = 0;
  std::vector<float> scratch_;
};

}  // namespace minutari::app
