#include "app/support/NamedTabLists.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>

namespace minutari::app {
namespace {

QString tabName(const QTabBar& bar, int index) {
  const QString name = bar.accessibleTabName(index);
  return name.isEmpty() ? QString(bar.tabText(index)).remove(QLatin1Char('&')) : name;
}

// One tab of a bar: pressed, it becomes the current tab.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  bool isValid() const override { return bar_ && index_ < bar_->count(); }
  QObject* object() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::PageTab; }

  QAccessible::State state() const override {
    if (!isValid()) {
      QAccessible::State gone;
      gone.invalid = true;
      return gone;
    }
    QAccessible::State state = parent()->state();
    const bool current = index_ == bar_->currentIndex();
    state.focused = current && bar_->hasFocus();
    state.selectable = true;
    state.selected = current;
    state.disabled = state.disabled || !bar_->isTabEnabled(index_);
    state.invisible = state.invisible || !bar_->isTabVisible(index_);
    return state;
  }

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect tab = bar_->tabRect(index_);
    return QRect(bar_->mapToGlobal(tab.topLeft()), tab.size());
  }

  QString text(QAccessible::Text kind) const override {
    if (!isValid()) return {};
    switch (kind) {
      case QAccessible::Name: return tabName(*bar_, index_);
      case QAccessible::Description: return bar_->tabToolTip(index_);
      case QAccessible::Help: return bar_->tabWhatsThis(index_);
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (isValid() && action == pressAction()) bar_->setCurrentIndex(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  int index() const { return index_; }

 private:
  QPointer<QTabBar> bar_;
  int index_;
};

// The bar: its tabs, then its scroll buttons.
class TabListAccessible : public QAccessibleWidget {
 public:
  explicit TabListAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
  ~TabListAccessible() override {
    for (const QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
  }

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
    const QString name = bar()->accessibleName();
    return name.isEmpty() ? tabName(*bar(), bar()->currentIndex()) : name;
  }

  int childCount() const override { return static_cast<int>(bar()->count() + scrollButtons().size()); }

  QAccessibleInterface* child(int index) const override {
    if (index < 0) return nullptr;
    if (index < bar()->count()) {
      if (const QAccessible::Id id = tabs_.value(index)) return QAccessible::accessibleInterface(id);
      auto* tab = new TabAccessible(bar(), index);
      tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
      return tab;
    }
    const QList<QToolButton*> buttons = scrollButtons();
    const qsizetype button = index - bar()->count();
    return button < buttons.size() ? QAccessible::queryAccessibleInterface(buttons.at(button)) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->role() == QAccessible::PageTab && child->parent() == this) {
      return static_cast<const TabAccessible*>(child)->index();
    }
    const qsizetype button = scrollButtons().indexOf(qobject_cast<QToolButton*>(child->object()));
    return button < 0 ? -1 : static_cast<int>(bar()->count() + button);
  }

  QAccessibleInterface* focusChild() const override {
    return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex()) : nullptr;
  }

 private:
  QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
  QList<QToolButton*> scrollButtons() const { return bar()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly); }

  mutable QHash<int, QAccessible::Id> tabs_;
};

QAccessibleInterface* namedTabList(const QString& className, QObject* object) {
  if (className != QLatin1String("QTabBar")) return nullptr;
  return new TabListAccessible(static_cast<QTabBar*>(object));
}

}  // namespace

void nameTabListsByTheirOwnNames() { QAccessible::installFactory(namedTabList); }

}  // namespace minutari::app
