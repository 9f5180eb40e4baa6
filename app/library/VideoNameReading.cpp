#include "app/library/VideoNameReading.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace minutari::app {
namespace {

class NoVideoNames final : public VideoNameReading {
 public:
  void attribute(const QString&, const FilePath&, int, int, Done done) override {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
  }
};

std::unique_ptr<VideoNameReading>& installed() {
  static std::unique_ptr<VideoNameReading> reading = std::make_unique<NoVideoNames>();
  return reading;
}

}  // namespace

VideoNameReading& videoNameReading() { return *installed(); }

void installVideoNameReading(std::unique_ptr<VideoNameReading> reading) {
  installed() = reading ? std::move(reading) : std::make_unique<NoVideoNames>();
}

}  // namespace minutari::app
