#include "app/browser/LibraryContainer.h"

#include "app/browser/LibrarySidebar.h"
#include "app/browser/MeetingActions.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/UndoBar.h"
#include "app/detail/DetailPanels.h"
#include "app/detail/LibraryDetailView.h"
#include "app/library/LibraryModel.h"
#include "app/library/LibraryTransfer.h"
#include "app/library/PendingRemoval.h"
#include "app/library/RemindersExporter.h"
#include "app/shell/RecordingActivityStrip.h"
#include "app/shell/UnwritableLibrary.h"
#include "app/support/FailureWords.h"
#include "app/support/ReadingOrder.h"

#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace minutari::app {

LibraryContainer::LibraryContainer(LibraryModel& model, PendingRemoval& removal, RecordingController& recording,
                                   LibraryTransfer& transfer, const BrowserServices& services, QWidget* parent)
    : QWidget(parent),
      recording_(recording),
      transferStatus_(transfer.status()),
      actions_(new MeetingActions(model, removal, recording, transfer, services, this)),
      split_(new QSplitter(Qt::Horizontal, this)),
      undoBar_(new UndoBar(removal, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(split_, 1);
  column->addWidget(undoBar_);

  // The sidebar's tree and its add buttons, which a screen reader would not find inside the tree.
  sidebarPane_ = new QWidget(split_);
  sidebarPane_->setObjectName(QStringLiteral("sidebarPane"));
  sidebar_ = new LibrarySidebar(model, removal, *services.defaults, *services.dialogs, *sidebarPane_);
  auto* fill = new QVBoxLayout(sidebarPane_);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(sidebar_);
  // A library that cannot be written offers no folder to make, and says why in the buttons' tool tips.
  holdBackWhileUnwritable(recording, sidebar_->newFolderButton(), QStringLiteral("New folder"));
  holdBackWhileUnwritable(recording, sidebar_->newBookmarkFolderButton(), QStringLiteral("New bookmark folder"));
  // A removal is carried out once its undo time has run out, when nothing the user does waits for it: a refusal
  // is told in its own alert, or the folder or meeting would only come back unexplained. An edit that an
  // unwritable library refuses at once is told the same way.
  const auto tellRefusal = [dialogs = services.dialogs](const QString& whatFailed, const QString& reason) {
    dialogs->warn(whatFailed, FailureWords::plain(reason).sentence(whatFailed));
  };
  connect(&removal, &PendingRemoval::refused, this, tellRefusal);
  connect(&model, &LibraryModel::editRefused, this, tellRefusal);
  for (QWidget* bounded : {static_cast<QWidget*>(sidebarPane_), static_cast<QWidget*>(sidebar_)}) {
    bounded->setMinimumWidth(sidebarMinimum);
    bounded->setMaximumWidth(sidebarMaximum);
  }
  middle_ = new MeetingsPane(model, *actions_, split_);
  middle_->setMinimumWidth(listMinimum);
  detail_ = new LibraryDetailView(model, recording, LibraryDetailView::Services{{}, services.defaults}, split_);
  detail_->setObjectName(QStringLiteral("libraryDetail"));
  detail_->setMinimumWidth(detailMinimum);
  installDetailPanels(*detail_, model, recording, RemindersExporter::shared());
  split_->addWidget(sidebarPane_);
  split_->addWidget(middle_);
  split_->addWidget(detail_);
  split_->setCollapsible(0, true);
  split_->setCollapsible(1, false);
  split_->setCollapsible(2, false);
  split_->setStretchFactor(0, 0);
  split_->setStretchFactor(1, 0);
  split_->setStretchFactor(2, 1);
  split_->setSizes({240, 360, 800});
}

QList<QWidget*> LibraryContainer::tabStops() const {
  // The add buttons float over the tree's section headers, outside any layout; they follow the rows.
  QList<QWidget*> stops{sidebar_, sidebar_->newFolderButton(), sidebar_->newBookmarkFolderButton()};
  stops += controlsInReadingOrder(*middle_) + detail_->tabStops() + controlsInReadingOrder(*undoBar_);
  if (strip_) stops += controlsInReadingOrder(*strip_);
  return stops;
}

void LibraryContainer::setStripVisible(bool visible) {
  if (visible == (strip_ != nullptr)) return;
  if (visible) {
    strip_ = new RecordingActivityStrip(recording_, transferStatus_, this);
    layout()->addWidget(strip_);
  } else {
    delete strip_.data();
  }
}

void LibraryContainer::toggleSidebar() { showSidebar(!sidebar_->isVisible()); }

void LibraryContainer::showSidebar(bool shown) {
  sidebarPane_->setVisible(shown);
  sidebar_->setVisible(shown);
}

void LibraryContainer::fitPanesTo(int width) {
  const int threePanes = sidebarMinimum + listMinimum + detailMinimum + 2 * split_->handleWidth();
  if (width < threePanes) showSidebar(false);
}

}  // namespace minutari::app
