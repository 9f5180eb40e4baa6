#include "app/library/TransferDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>

namespace minutari::app {

namespace {

// Room for the title bar's decorations besides the title itself.
constexpr int titleBarExtra = 160;

void alert(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  // A message box is only as wide as its text; a short text would leave the title cut in the title bar.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int titleWidth = QFontMetrics(box.font()).horizontalAdvance(title) + titleBarExtra;
    grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box.exec();
}

}  // namespace

std::optional<QString> SystemTransferDialogs::openOneFile(const QString& message, const QStringList& nameFilters) {
  QFileDialog panel(parent_, message, folders_.folder(FileDialogFolders::Kind::import));
  panel.setFileMode(QFileDialog::ExistingFile);
  panel.setAcceptMode(QFileDialog::AcceptOpen);
  panel.setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
  panel.setNameFilters(nameFilters);
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
  folders_.remember(FileDialogFolders::Kind::import, panel.selectedFiles().first());
  return panel.selectedFiles().first();
}

std::optional<QString> SystemTransferDialogs::chooseRecording() {
  return openOneFile(QStringLiteral("Choose an audio or video recording to import"),
                     {QStringLiteral("Audio and video (*.mp4 *.m4v *.mov *.mkv *.webm *.avi *.m4a *.mp3 *.wav *.aac "
                                     "*.ogg *.oga *.opus *.flac)")});
}

std::optional<QString> SystemTransferDialogs::chooseBundleDestination(const QString& proposedName) {
  QFileDialog panel(parent_, QStringLiteral("Export meeting bundle"),
                    folders_.folder(FileDialogFolders::Kind::exportFile));
  panel.setAcceptMode(QFileDialog::AcceptSave);
  panel.setFileMode(QFileDialog::AnyFile);
  panel.setNameFilters({QStringLiteral("Meeting bundles (*.mnut)")});
  panel.setDefaultSuffix(QStringLiteral("mnut"));
  panel.selectFile(proposedName);
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
  folders_.remember(FileDialogFolders::Kind::exportFile, panel.selectedFiles().first());
  return panel.selectedFiles().first();
}

std::optional<QString> SystemTransferDialogs::chooseBundle() {
  return openOneFile(QStringLiteral("Choose a .mnut meeting bundle to import"),
                     {QStringLiteral("Meeting bundles (*.mnut *.zip)")});
}

void SystemTransferDialogs::warn(const QString& title, const QString& text) {
  alert(parent_, QMessageBox::Warning, title, text);
}

void SystemTransferDialogs::inform(const QString& title, const QString& text) {
  alert(parent_, QMessageBox::Information, title, text);
}

std::unique_ptr<QMessageBox> removalQuestion(QWidget* parent, const QString& title, const QString& text,
                                             const QString& action) {
  // The question is the box's main text as well as its title: desktops that hide a dialog's title (GNOME)
  // would otherwise ask "delete?" without saying what. A title of thousands of characters is cut short.
  constexpr int longestQuestion = 200;
  const QString question = title.size() > longestQuestion ? title.left(longestQuestion) + QStringLiteral("…") : title;
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, question, question, QMessageBox::NoButton, parent);
  box->setTextFormat(Qt::PlainText);
  box->setInformativeText(text);
  box->addButton(action, QMessageBox::DestructiveRole);
  box->setDefaultButton(box->addButton(QMessageBox::Cancel));
  return box;
}

bool SystemTransferDialogs::confirmRemoval(const QString& title, const QString& text, const QString& action) {
  const std::unique_ptr<QMessageBox> box = removalQuestion(parent_, title, text, action);
  box->exec();
  return box->clickedButton() != nullptr && box->buttonRole(box->clickedButton()) == QMessageBox::DestructiveRole;
}

}  // namespace minutari::app
