#pragma once

#include <QToolBar>

#include <functional>

class QLineEdit;
class QMenu;
class QToolButton;

namespace minutari::app {

class LibraryModel;

// The library window's toolbar, icons only: the sidebar toggle, the search field, import, export,
// view options and refresh. The field and the model's search query follow each other; Return searches.
class LibraryToolbar : public QToolBar {
 public:
  struct Actions {
    std::function<void()> toggleSidebar;
    std::function<void()> importRecording;
    std::function<void()> importBundle;
    std::function<void()> exportBundle;
    std::function<void()> refresh;
  };

  LibraryToolbar(LibraryModel& model, Actions actions, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  QMenu* viewMenu() const { return viewMenu_; }
  QMenu* importMenu() const { return importMenu_; }
  QToolButton* button(const QString& objectName) const;
  // Rebuilds the view-options menu from the model, as every time it opens.
  void rebuildViewMenu();

 private:
  QToolButton* addButton(const QString& id, const QString& label, const QString& toolTip, const QString& symbol,
                         const QString& accessibleName);

  LibraryModel& model_;
  Actions actions_;
  QLineEdit* search_;
  QMenu* importMenu_;
  QMenu* viewMenu_;
};

}  // namespace minutari::app
