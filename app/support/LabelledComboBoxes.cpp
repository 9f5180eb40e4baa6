#include "app/support/LabelledComboBoxes.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace minutari::app {
namespace {

// The text of the label that names `widget` by having it as its buddy, without its mnemonic's "&".
QString buddyText(const QWidget& widget) {
  const QWidget* parent = widget.parentWidget();
  if (parent == nullptr) return {};
  for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (label->buddy() == &widget) return QString(label->text()).remove(QLatin1Char('&'));
  }
  return {};
}

// A drop-down as assistive technology sees it: named after its label, its current item as its value, its
// list of items (and, where it can be typed into, its field) as its children, and opened by its actions.
class LabelledComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit LabelledComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) {
      const QString name = combo()->accessibleName();
      return name.isEmpty() ? buddyText(*combo()) : name;
    }
    if (kind == QAccessible::Value) return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
    return QAccessibleWidget::text(kind);
  }

  int childCount() const override { return combo()->isEditable() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->isEditable()) return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == combo()->view()) return 0;
    if (combo()->isEditable() && child->object() == combo()->lineEdit()) return 1;
    return -1;
  }

  QAccessibleInterface* focusChild() const override { return combo()->isEditable() ? child(1) : nullptr; }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (combo()->view()->isVisible()) {
      combo()->hidePopup();
    } else {
      combo()->showPopup();
    }
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* labelledComboBox(const QString& className, QObject* object) {
  if (className != QLatin1String("QComboBox")) return nullptr;
  return new LabelledComboBoxAccessible(static_cast<QComboBox*>(object));
}

}  // namespace

void nameComboBoxesByTheirLabels() { QAccessible::installFactory(labelledComboBox); }

}  // namespace minutari::app
