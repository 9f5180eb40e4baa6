#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace minutari::app {

// The file panels and alerts of the library's transfers. Each panel answers the chosen path, or nothing
// when it was cancelled; each alert returns once the user dismissed it. Tests script their answers.
class TransferDialogs {
 public:
  virtual ~TransferDialogs() = default;
  virtual std::optional<QString> chooseRecording() = 0;
  virtual std::optional<QString> chooseBundleDestination(const QString& proposedName) = 0;
  virtual std::optional<QString> chooseBundle() = 0;
  virtual void warn(const QString& title, const QString& text) = 0;
  virtual void inform(const QString& title, const QString& text) = 0;
};

// The desktop's own file dialogs and message boxes, modal over `parent`.
class SystemTransferDialogs : public TransferDialogs {
 public:
  explicit SystemTransferDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  std::optional<QString> chooseRecording() override;
  std::optional<QString> chooseBundleDestination(const QString& proposedName) override;
  std::optional<QString> chooseBundle() override;
  void warn(const QString& title, const QString& text) override;
  void inform(const QString& title, const QString& text) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace minutari::app
