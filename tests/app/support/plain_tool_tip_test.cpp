// The tool tips that hold a text the user or another program gave (a meeting title, a tag, a window title) show
// it as written, wrapped within the screen, through the real tool tip of each widget that carries one.
#include "app/detail/PanelStyle.h"
#include "app/window_capture/WindowCard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

#include <functional>
#include <memory>

namespace minutari::app {
namespace {

const QString longTitle = QStringLiteral("Quarterly planning and budget review ").repeated(54).left(2000);

const QStringList odd{
    QStringLiteral("<b>x</b>"),
    QStringLiteral("Tom & Jerry &amp; &lt;friends&gt;"),
    QStringLiteral("Line one\nline two"),
    QStringLiteral("Tab\tinside"),
    QStringLiteral("  padded  "),
    QStringLiteral("اجتماع الفريق الأسبوعي"),
    QStringLiteral("Cafe\u0301 🎉 👩‍💻 review"),
    longTitle,
};

// What a label puts on screen for its text, decided as QLabel decides it; white space as it reads.
QString shownBy(const QLabel& label) {
  QString shown = label.text();
  if (label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))) {
    QTextDocument document;
    document.setHtml(shown);
    shown = document.toPlainText();
  }
  return shown.simplified();
}

// The tool tip `widget` shows when the pointer rests on it.
QLabel* toolTipOf(QWidget& widget) {
  QHelpEvent rest(QEvent::ToolTip, QPoint(2, 2), widget.mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(&widget, &rest);
  for (QWidget* shown : QApplication::topLevelWidgets()) {
    if (shown->objectName() == QLatin1String("qtooltip_label") && shown->isVisible()) return qobject_cast<QLabel*>(shown);
  }
  return nullptr;
}

struct Carrier {
  const char* name;
  // The widget that shows `text`, and the part of it the pointer rests on.
  std::function<std::pair<std::shared_ptr<QWidget>, QWidget*>(const QString&)> make;
};

const Carrier carriers[] = {
    {"detail title",
     [](const QString& text) {
       auto label = std::make_shared<ClampedLabel>(3);
       label->setFullText(text);
       return std::pair<std::shared_ptr<QWidget>, QWidget*>(label, label.get());
     }},
    {"tag capsule",
     [](const QString& text) {
       auto capsule = std::make_shared<CapsuleButton>(text, QStringLiteral("xmark"));
       return std::pair<std::shared_ptr<QWidget>, QWidget*>(capsule, capsule.get());
     }},
    {"window card",
     [](const QString& text) {
       auto card = std::make_shared<WindowCard>(WindowCandidate{7, text, QSizeF(800, 600), {}}, QImage(), QString());
       card->resize(200, 160);
       QLabel* title = nullptr;
       for (QLabel* label : card->findChildren<QLabel*>()) {
         if (!label->toolTip().isEmpty()) title = label;
       }
       return std::pair<std::shared_ptr<QWidget>, QWidget*>(card, title);
     }},
};

TEST(PlainToolTip, ATextIsShownAsWrittenAndWrappedWithinTheScreen) {
  const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
  for (const Carrier& carrier : carriers) {
    for (const QString& text : odd) {
      SCOPED_TRACE(std::string(carrier.name) + ": " + text.left(40).toStdString());
      auto [owner, pointed] = carrier.make(text);
      ASSERT_NE(pointed, nullptr);
      QLabel* tip = toolTipOf(*pointed);
      ASSERT_NE(tip, nullptr);
      EXPECT_EQ(shownBy(*tip), text.simplified());
      EXPECT_LE(tip->width(), screenWidth);
      EXPECT_EQ(pointed->accessibleDescription(), text) << "read as it stands, not as markup";
      QToolTip::hideText();
    }
  }
}

}  // namespace
}  // namespace minutari::app
