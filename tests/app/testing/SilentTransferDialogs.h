#pragma once

#include "app/library/TransferDialogs.h"

namespace minutari::app::test {

// Panels that answer nothing and alerts that go unseen, for pictures and benchmarks that never open one.
class SilentTransferDialogs : public TransferDialogs {
 public:
  std::optional<QString> chooseRecording() override { return std::nullopt; }
  std::optional<QString> chooseBundleDestination(const QString&) override { return std::nullopt; }
  std::optional<QString> chooseBundle() override { return std::nullopt; }
  void warn(const QString&, const QString&) override {}
  void inform(const QString&, const QString&) override {}
  bool confirmRemoval(const QString&, const QString&, const QString&) override { return false; }
};

}  // namespace minutari::app::test
