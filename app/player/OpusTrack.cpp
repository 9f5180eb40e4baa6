#include "app/player/OpusTrack.h"

#include <opusfile.h>

#include <algorithm>

namespace minutari::app {

std::expected<std::unique_ptr<OpusTrack>, QString> OpusTrack::open(const FilePath& path) {
  int error = OP_EFAULT;
  OpusFileCallbacks callbacks{};
  // "e": a program this process starts (the instance a switch of library relaunches) does not inherit it.
  void* stream = op_fopen(&callbacks, path.bytes().constData(), "rbe");
  OggOpusFile* file = stream != nullptr ? op_open_callbacks(stream, &callbacks, nullptr, 0, &error) : nullptr;
  if (file == nullptr && stream != nullptr) callbacks.close(stream);
  if (file == nullptr)
    return std::unexpected(QStringLiteral("%1: not a readable Ogg Opus file (%2)").arg(path.shown()).arg(error));
  const ogg_int64_t frames = op_pcm_total(file, -1);
  if (frames < 0) {
    op_free(file);
    return std::unexpected(QStringLiteral("%1: length unknown (%2)").arg(path.shown()).arg(frames));
  }
  return std::unique_ptr<OpusTrack>(new OpusTrack(file, frames));
}

OpusTrack::OpusTrack(OggOpusFile* file, int64_t frames) : file_(file), frames_(frames) {}

OpusTrack::~OpusTrack() { op_free(file_); }

void OpusTrack::mixInto(int64_t first, std::span<float> stereo, float gain) {
  const int64_t wanted = static_cast<int64_t>(stereo.size() / 2);
  const int64_t count = std::clamp<int64_t>(frames_ - first, 0, wanted);
  // A muted track is not decoded; it jumps to where playback is once it is heard again.
  if (count == 0 || gain == 0.0F) return;
  const int64_t got = decode(first, count);
  for (size_t at = 0; at < static_cast<size_t>(got * 2); ++at) stereo[at] += scratch_[at] * gain;
}

int64_t OpusTrack::decode(int64_t first, int64_t count) {
  if (first != position_) {
    if (op_pcm_seek(file_, first) != 0) {
      position_ = -1;
      return 0;
    }
    position_ = first;
  }
  scratch_.resize(static_cast<size_t>(count * 2));
  int64_t got = 0;
  while (got < count) {
    const int read = op_read_float_stereo(file_, scratch_.data() + got * 2, static_cast<int>((count - got) * 2));
    // A hole (a lost page) is skipped over; the end or a fault stops this piece short, and after a fault
    // the next piece jumps to its place afresh.
    if (read == OP_HOLE) continue;
    if (read < 0) {
      position_ = -1;
      return got;
    }
    if (read == 0) break;
    got += read;
  }
  position_ += got;
  return got;
}

}  // namespace minutari::app
