#include "tests/system/HeardSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace minutari::system_test {

namespace {

// Reads further apart than this are a stall of the server, across which audio may have been lost.
constexpr double stalledFor = 1.0;
// A read that lags its source by this much more than later ones of the same stretch brought a backlog.
constexpr double backlogLag = 0.5;

}  // namespace

HeardSource::HeardSource(const QString& source, int rate, std::chrono::steady_clock::time_point since)
    : rate_(rate), began_(since) {
  // The capture writes into a pipe read here as it comes, so that each read is stamped when it arrives.
  const QString pipe = dir_.filePath(QStringLiteral("heard.pipe"));
  if (::mkfifo(pipe.toLocal8Bit().constData(), 0600) != 0) {
    ADD_FAILURE() << "no pipe for the capture of " << source.toStdString();
    return;
  }
  reader_ = std::thread([this, path = pipe.toLocal8Bit()] { readAll(::open(path.constData(), O_RDONLY | O_CLOEXEC)); });
  capture_.setStandardOutputFile(pipe);
  // Small fragments, so that each read comes when its audio left the source.
  capture_.start(QStringLiteral("/usr/bin/parec"),
                 {QStringLiteral("--device=") + source, QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                  QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--raw"), QStringLiteral("--client-name=heard"),
                  QStringLiteral("--latency-msec=20")});
  EXPECT_TRUE(capture_.waitForStarted());
}

HeardSource::~HeardSource() { stop(); }

void HeardSource::readAll(int from) {
  if (from < 0) return;
  std::array<char, 65536> buffer{};
  for (ssize_t got; (got = ::read(from, buffer.data(), buffer.size())) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    std::lock_guard lock(mutex_);
    samples_.append(buffer.data(), got);
    reads_.push_back({at, samples_.size()});
  }
  ::close(from);
}

void HeardSource::stop() {
  capture_.terminate();
  if (!capture_.waitForFinished(5000)) capture_.kill();
  capture_.waitForFinished();
  if (reader_.joinable()) reader_.join();
}

QByteArray HeardSource::samples() const {
  std::lock_guard lock(mutex_);
  return samples_;
}

std::optional<double> HeardSource::heardAt(double seconds) const {
  std::lock_guard lock(mutex_);
  const auto byteRate = 2.0 * rate_;
  const auto lag = [&](const Read& read) { return read.at - static_cast<double>(read.bytes) / byteRate; };
  const qint64 bytes = static_cast<qint64>(seconds * byteRate);
  const auto first = std::ranges::find_if(reads_, [&](const Read& read) { return read.bytes > bytes; });
  if (first == reads_.end()) return std::nullopt;
  // Audio comes no sooner than its source lets it out, and until the next stall nothing is lost: the least
  // lag from this read on is how long after its source's time the audio came.
  const auto stretchEnd = std::adjacent_find(first, reads_.end(),
                                             [](const Read& a, const Read& b) { return b.at - a.at > stalledFor; });
  const auto last = stretchEnd == reads_.end() ? reads_.end() : std::next(stretchEnd);
  double least = lag(*first);
  for (auto read = first; read != last; ++read) least = std::min(least, lag(*read));
  // What came in a backlog after a stall whose audio the server partly lost has no time of its own.
  const auto stretchBegin = std::adjacent_find(std::make_reverse_iterator(std::next(first)), reads_.rend(),
                                               [](const Read& b, const Read& a) { return b.at - a.at > stalledFor; });
  if (stretchBegin != reads_.rend() && lag(*first) - least > backlogLag) {
    double leastBefore = lag(*std::next(stretchBegin));
    for (auto read = std::next(stretchBegin); read != reads_.rend(); ++read) leastBefore = std::min(leastBefore, lag(*read));
    if (least - leastBefore > backlogLag) return std::nullopt;
  }
  return seconds + least;
}

std::vector<HeardTone> HeardSource::tones() const {
  std::vector<HeardTone> heard;
  for (HeardTone tone : tonesIn(samples(), rate_)) {
    const auto at = heardAt(tone.at);
    if (!at) continue;
    tone.at = *at;
    heard.push_back(tone);
  }
  return heard;
}

}  // namespace minutari::system_test
