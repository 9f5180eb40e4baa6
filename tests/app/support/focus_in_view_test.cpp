// A key on the focused control of a scrolling area: a control the user sees any part of takes it where it
// stands, one scrolled wholly away is only brought back into view.
#include "app/support/FocusInView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

namespace minutari::app {
namespace {

TEST(FocusInView, APartlyVisibleControlTakesItsKeyAndOneOutOfSightIsBroughtBack) {
  QScrollArea area;
  area.setFrameShape(QFrame::NoFrame);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setSpacing(0);
  auto* above = new QWidget;
  above->setFixedHeight(400);
  auto* spin = new QSpinBox;
  auto* below = new QWidget;
  below->setFixedHeight(400);
  for (QWidget* part : std::initializer_list<QWidget*>{above, spin, below}) layout->addWidget(part);
  area.setWidget(content);
  area.setWidgetResizable(true);
  area.resize(240, 120);
  keepFocusInView(area);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  spin->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), spin);

  QScrollBar* bar = area.verticalScrollBar();
  const int half = spin->height() / 2;
  const int top = spin->y();  // the spin box's top at scroll position 0, in the content
  const int view = area.viewport()->height();
  ASSERT_GT(top - view + half, 0) << "the spin box starts below the first view";
  struct Case {
    const char* where;
    int scrolledTo;
    bool takesKey;
  };
  for (const Case& test : {Case{"its lower half below the view", top - view + half, true},
                           Case{"its upper half above the view", top + half, true},
                           Case{"wholly below the view", 0, false},
                           Case{"wholly above the view", bar->maximum(), false}}) {
    SCOPED_TRACE(test.where);
    bar->setValue(test.scrolledTo);
    ASSERT_EQ(bar->value(), test.scrolledTo);
    const int before = spin->value();
    QTest::keyClick(spin, Qt::Key_Up);
    if (test.takesKey) {
      EXPECT_EQ(spin->value(), before + 1);
      EXPECT_EQ(bar->value(), test.scrolledTo) << "a control partly in view is not moved";
    } else {
      EXPECT_EQ(spin->value(), before) << "no value changes unseen";
      const QRect place(spin->mapTo(area.viewport(), QPoint()), spin->size());
      EXPECT_TRUE(area.viewport()->rect().contains(place)) << "brought back into view";
    }
  }
}

}  // namespace
}  // namespace minutari::app
