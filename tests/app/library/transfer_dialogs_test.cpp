// The desktop's panels and alerts, driven as a user would: each test answers the modal dialog it opened.
#include "app/library/TransferDialogs.h"
#include "app/support/UserDefaults.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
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

TEST(SystemTransferDialogs, ARemovalIsConfirmedOnlyByItsOwnButtonNeverByReturn) {
  SystemTransferDialogs dialogs;
  whenShown<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
  EXPECT_FALSE(dialogs.confirmRemoval(QStringLiteral("Delete “Plan”?"), QStringLiteral("Gone for good."),
                                      QStringLiteral("Delete")));

  QStringList buttons;
  QString question;
  whenShown<QMessageBox>([&](QMessageBox& box) {
    question = box.text();
    for (const QAbstractButton* button : box.buttons()) buttons.append(button->text());
    for (QAbstractButton* button : box.buttons()) {
      if (button->text() == QStringLiteral("Delete")) QTest::mouseClick(button, Qt::LeftButton);
    }
  });
  EXPECT_TRUE(dialogs.confirmRemoval(QStringLiteral("Delete “Plan”?"), QStringLiteral("Gone for good."),
                                     QStringLiteral("Delete")));
  EXPECT_EQ(buttons.size(), 2);
  EXPECT_EQ(question, QStringLiteral("Delete “Plan”?")) << "the question shows where a desktop hides the title";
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

TEST(SystemTransferDialogs, PanelsOpenInTheFolderLastChosenForTheirKindElseAtHome) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("imports"));
  const QString bundle = dir.filePath(QStringLiteral("imports/week.mnut"));
  QFile(bundle).open(QIODevice::WriteOnly);
  UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
  SystemTransferDialogs dialogs(nullptr, &defaults);
  QStringList openedIn;
  auto choose = [&](const QString& file) {
    whenShown<QFileDialog>([&openedIn, file](QFileDialog& panel) {
      openedIn.append(panel.directory().absolutePath());
      if (file.isEmpty()) {
        panel.reject();
        return;
      }
      panel.selectFile(file);
      static_cast<QDialog&>(panel).done(QDialog::Accepted);
    });
  };
  choose(bundle);
  EXPECT_EQ(dialogs.chooseBundle(), bundle);
  choose({});
  EXPECT_FALSE(dialogs.chooseRecording());
  choose({});
  EXPECT_FALSE(dialogs.chooseBundleDestination(QStringLiteral("week.mnut")));
  const QString imports = QFileInfo(bundle).absolutePath();
  EXPECT_EQ(openedIn, (QStringList{QDir::homePath(), imports, QDir::homePath()}))
      << "imports remember their folder, exports keep their own";
}

}  // namespace
}  // namespace minutari::app
