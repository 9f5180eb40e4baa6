// The desktop's panels and alerts, driven as a user would: each test answers the modal dialog it opened.
#include "app/library/TransferDialogs.h"
#include "tests/app/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace minutari::app {
namespace {

// Runs `answer` on the dialog once it is shown.
template <class Dialog>
void whenShown(std::function<void(Dialog&)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      poll->deleteLater();
      answer(*dialog);
    }
  });
  poll->start(10);
}

TEST(SystemTransferDialogs, AlertsShowTitleAndTextAsPlainText) {
  SystemTransferDialogs dialogs;
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  whenShown<QMessageBox>([&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    format = box.textFormat();
    icon = box.icon();
    box.accept();
  });
  dialogs.warn(QStringLiteral("Import failed"), QStringLiteral("<b>not bold</b>"));
  EXPECT_EQ(title, QStringLiteral("Import failed"));
  EXPECT_EQ(text, QStringLiteral("<b>not bold</b>"));
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(icon, QMessageBox::Warning);
}

// "Restored 1 meeting." alone would make a box too narrow for "Import complete" in its title bar.
TEST(SystemTransferDialogs, AnAlertIsWideEnoughForItsTitle) {
  SystemTransferDialogs dialogs;
  int width = 0;
  int titleWidth = 0;
  whenShown<QMessageBox>([&](QMessageBox& box) {
    width = box.width();
    titleWidth = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle());
    box.accept();
  });
  dialogs.inform(QStringLiteral("Import complete"), QStringLiteral("Restored 1 meeting."));
  EXPECT_GT(titleWidth, 0);
  EXPECT_GE(width, titleWidth + 100);
}

TEST(SystemTransferDialogs, TheSavePanelProposesTheBundleNameAndCancelGivesNothing) {
  SystemTransferDialogs dialogs;
  QString proposed;
  whenShown<QFileDialog>([&](QFileDialog& panel) {
    proposed = panel.findChild<QLineEdit*>()->text();
    panel.reject();
  });
  EXPECT_FALSE(dialogs.chooseBundleDestination(QStringLiteral("Q3- plan-review.mnut")));
  EXPECT_EQ(proposed, QStringLiteral("Q3- plan-review.mnut"));
}

TEST(SystemTransferDialogs, TheOpenPanelAnswersTheChosenFile) {
  QTemporaryDir dir;
  const QString bundle = dir.filePath(QStringLiteral("week.mnut"));
  QFile(bundle).open(QIODevice::WriteOnly);
  SystemTransferDialogs dialogs;
  QString accept;
  whenShown<QFileDialog>([&](QFileDialog& panel) {
    accept = panel.labelText(QFileDialog::Accept);
    panel.selectFile(bundle);
    static_cast<QDialog&>(panel).done(QDialog::Accepted);
  });
  EXPECT_EQ(dialogs.chooseBundle(), bundle);
  EXPECT_EQ(accept, QStringLiteral("Import"));
}

}  // namespace
}  // namespace minutari::app
