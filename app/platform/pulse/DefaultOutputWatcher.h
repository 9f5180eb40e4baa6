#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>

namespace minutari::app {

class PulseConnection;

// The default output device, followed as the server changes it, and again once a server that went away
// is back. 0 while there is none or the server cannot be reached.
class DefaultOutputWatcher : public QObject {
  Q_OBJECT
  Q_PROPERTY(uint32_t defaultOutput READ defaultOutput NOTIFY defaultOutputChanged)

 public:
  explicit DefaultOutputWatcher(QObject* parent = nullptr);
  ~DefaultOutputWatcher() override;

  uint32_t defaultOutput() const { return defaultOutput_; }

 Q_SIGNALS:
  void defaultOutputChanged(uint32_t device);

 private:
  static constexpr std::chrono::milliseconds connectTimeout{1000};
  static constexpr std::chrono::milliseconds retryInterval{1000};
  static constexpr std::chrono::milliseconds recheckInterval{2000};

  struct Listener;
  void listen();
  void lose();
  static uint32_t readDefaultOutput();
  void readDefault();
  void apply(uint32_t device);

  uint32_t defaultOutput_ = 0;
  bool reading_ = false;
  bool readAgain_ = false;
  QTimer recheck_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace minutari::app
