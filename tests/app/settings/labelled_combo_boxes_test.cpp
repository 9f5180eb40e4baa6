// A drop-down reads on the accessibility bus as what it is for, with its chosen item as its value.
#include "app/support/LabelledComboBoxes.h"
#include "tests/app/testing/QtPrinting.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFormLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

TEST(LabelledComboBoxes, ADropDownIsNamedByItsLabelAndHoldsItsValueAndItsList) {
  nameComboBoxesByTheirLabels();
  QWidget form;
  auto* layout = new QFormLayout(&form);
  auto* labelled = new QComboBox;
  labelled->addItems({QStringLiteral("2 GB"), QStringLiteral("4 GB")});
  layout->addRow(QStringLiteral("Playback &copies"), labelled);
  auto* named = new QComboBox;
  named->addItem(QStringLiteral("Newest"));
  named->setAccessibleName(QStringLiteral("Sort"));
  layout->addRow(QStringLiteral("Order"), named);

  QAccessibleInterface* dropDown = QAccessible::queryAccessibleInterface(labelled);
  ASSERT_NE(dropDown, nullptr);
  EXPECT_EQ(dropDown->role(), QAccessible::ComboBox);
  EXPECT_EQ(dropDown->text(QAccessible::Name), QStringLiteral("Playback copies"));
  labelled->setCurrentIndex(1);
  EXPECT_EQ(dropDown->text(QAccessible::Value), QStringLiteral("4 GB"));
  ASSERT_EQ(dropDown->childCount(), 1);
  EXPECT_EQ(dropDown->child(0)->object(), labelled->view());
  EXPECT_EQ(dropDown->indexOfChild(dropDown->child(0)), 0);
  // A name given on purpose stands before the label's.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(named)->text(QAccessible::Name), QStringLiteral("Sort"));
}

}  // namespace
}  // namespace minutari::app
