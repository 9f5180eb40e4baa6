#include "tests/system/HeardSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace minutari::system_test {

namespace {

// Reads further apart than this are a stall of the server, across which audio may have been lost.
constexpr double stalledFor = 1.0;
// A read that lags its source by this much more than later ones of the same stretch brought a backlog.
constexpr double backlogLag = 0.5;

}  // namespace

HeardSource::HeardSource(const QString& source, int rate, std::chrono::steady_clock::time_point since)
    : rate_(rate), began_(since) {
  std::array<int, 2> pipe{};
  if (::pipe2(pipe.data(), O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe for the capture of " << source.toStdString();
    return;
  }
  const std::string device = "--device=" + source.toStdString();
  const std::string sampleRate = "--rate=" + std::to_string(rate);
  // Small fragments, so that each read comes when its audio left the source.
  std::array<const char*, 10> arguments{"/usr/bin/parec", device.c_str(), "--format=s16le", "--channels=1",
                                        sampleRate.c_str(), "--raw", "--client-name=heard", "--latency-msec=20",
                                        nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  const int spawned = posix_spawn(&capture_, arguments[0], &actions, nullptr, const_cast<char**>(arguments.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  EXPECT_EQ(spawned, 0);
  if (spawned != 0) capture_ = -1;
  reader_ = std::thread([this, from = pipe[0]] { readAll(from); });
}

HeardSource::~HeardSource() { stop(); }

void HeardSource::readAll(int from) {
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
  if (capture_ > 0) {
    ::kill(capture_, SIGTERM);
    ::waitpid(capture_, nullptr, 0);
    capture_ = -1;
  }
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
