#pragma once

#include "app/library/FileDialogFolders.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QMessageBox;

namespace minutari::app {

class UserDefaults;

// The file panels and alerts of the library's transfers and removals. Each panel answers the chosen path, or nothing
// when it was cancelled; each alert returns once the user dismissed it. Tests script their answers.
class TransferDialogs {
 public:
  virtual ~TransferDialogs() = default;
  virtual std::optional<QString> chooseRecording() = 0;
  virtual std::optional<QString> chooseBundleDestination(const QString& proposedName) = 0;
  virtual std::optional<QString> chooseBundle() = 0;
  virtual void warn(const QString& title, const QString& text) = 0;
  virtual void inform(const QString& title, const QString& text) = 0;
  // Asks before something is removed for good; true when the user chose `action`, false on "Cancel".
  virtual bool confirmRemoval(const QString& title, const QString& text, const QString& action) = 0;
};

// The question confirmRemoval asks: `action` is the destructive button, "Cancel" the default one.
std::unique_ptr<QMessageBox> removalQuestion(QWidget* parent, const QString& title, const QString& text,
                                             const QString& action);

// The desktop's own file dialogs and message boxes, modal over `parent`; the panels open in the folder
// last chosen for imports or exports.
class SystemTransferDialogs : public TransferDialogs {
 public:
  explicit SystemTransferDialogs(QWidget* parent = nullptr, UserDefaults* defaults = nullptr)
      : parent_(parent), folders_(defaults) {}
  std::optional<QString> chooseRecording() override;
  std::optional<QString> chooseBundleDestination(const QString& proposedName) override;
  std::optional<QString> chooseBundle() override;
  void warn(const QString& title, const QString& text) override;
  void inform(const QString& title, const QString& text) override;
  bool confirmRemoval(const QString& title, const QString& text, const QString& action) override;

 private:
  std::optional<QString> openOneFile(const QString& message, const QStringList& nameFilters);

  QPointer<QWidget> parent_;
  FileDialogFolders folders_;
};

}  // namespace minutari::app
