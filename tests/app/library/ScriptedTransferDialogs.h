#pragma once

// Panels and alerts of the library's transfers as a test scripts them.

#include "app/library/TransferDialogs.h"
#include "app/library/TransferStatus.h"

#include <optional>
#include <vector>

namespace minutari::app::test {

struct Alert {
  QString kind;
  QString title;
  QString text;
  // The status line while the alert was up.
  std::optional<QString> status;
};

// Panels answer what the test set; every alert is noted with the status line of `status` it was shown under.
class ScriptedTransferDialogs : public TransferDialogs {
 public:

  std::optional<QString> chooseRecording() override { return answer(recording); }
  std::optional<QString> chooseBundleDestination(const QString& proposedName) override {
    proposed = proposedName;
    return answer(destination);
  }
  std::optional<QString> chooseBundle() override { return answer(bundle); }
  void warn(const QString& title, const QString& text) override {
    alerts.push_back({QStringLiteral("warning"), title, text, statusLine()});
  }
  void inform(const QString& title, const QString& text) override {
    alerts.push_back({QStringLiteral("information"), title, text, statusLine()});
  }

  // Every question is noted as an alert of kind "removal"; the answer is `removalAnswer`.
  bool confirmRemoval(const QString& title, const QString& text, const QString& action) override {
    alerts.push_back({QStringLiteral("removal"), title, text + QStringLiteral(" [") + action + QStringLiteral("]"),
                      statusLine()});
    return removalAnswer;
  }

  // The transfers' status line, once they exist.
  const TransferStatus* status = nullptr;
  bool removalAnswer = true;
  std::optional<QString> recording;
  std::optional<QString> destination;
  std::optional<QString> bundle;
  std::optional<QString> proposed;
  int panels = 0;
  std::vector<Alert> alerts;

 private:
  std::optional<QString> answer(const std::optional<QString>& chosen) {
    ++panels;
    return chosen;
  }
  std::optional<QString> statusLine() const { return status ? status->exportStatus() : std::nullopt; }
};

}  // namespace minutari::app::test
