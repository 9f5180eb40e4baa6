#include "app/library/PendingRemoval.h"

#include "app/library/LibraryCounts.h"
#include "app/library/LibraryModel.h"

#include <QCoreApplication>

namespace minutari::app {

namespace {

// The folder's identifier with those of every folder below it.
template <class Node>
QSet<int64_t> subtreeOf(int64_t rootID, const QList<Node>& all) {
  QSet<int64_t> subtree{rootID};
  bool grew = true;
  while (grew) {
    grew = false;
    for (const Node& node : all) {
      if (node.parentID && subtree.contains(*node.parentID) && !subtree.contains(node.id)) {
        subtree.insert(node.id);
        grew = true;
      }
    }
  }
  return subtree;
}

}  // namespace

PendingRemoval::PendingRemoval(LibraryModel& model, QObject* parent) : QObject(parent), model_(model) {
  timer_.setSingleShot(true);
  timer_.setInterval(undoTime);
  connect(&timer_, &QTimer::timeout, this, &PendingRemoval::commit);
  if (QCoreApplication* application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this, [this] {
      quitting_ = true;
      commit();
    });
  }
}

PendingRemoval::~PendingRemoval() {
  quitting_ = true;
  commit();
}

void PendingRemoval::removeMeeting(const Meeting& meeting) {
  start(QStringLiteral("“%1” deleted").arg(meeting.displayTitle()),
        QStringLiteral("“%1” was not deleted").arg(meeting.displayTitle()), HiddenItems{.meetings = {meeting}, .meetingCountShares = {readCountShare(meeting)}},
        [this, id = meeting.id] { return model_.deleteMeeting(id); });
}

void PendingRemoval::removeFolder(const Folder& folder) {
  start(QStringLiteral("Folder “%1” deleted").arg(folder.name),
        QStringLiteral("The folder “%1” was not deleted").arg(folder.name),
        HiddenItems{.folders = subtreeOf(folder.id, model_.catalog().allFolders())},
        [this, folder] { return model_.deleteFolder(folder); });
}

void PendingRemoval::removeBookmarkFolder(const BookmarkFolder& folder) {
  start(QStringLiteral("Folder “%1” deleted").arg(folder.name),
        QStringLiteral("The folder “%1” was not deleted").arg(folder.name),
        HiddenItems{.bookmarkFolders = subtreeOf(folder.id, model_.catalog().allBookmarkFolders())},
        [this, folder] { return model_.deleteBookmarkFolder(folder); });
}

void PendingRemoval::start(QString text, QString whatFailed, HiddenItems hidden, std::function<QString()> remove) {
  if (model_.refusesEdit(whatFailed)) return;
  // One removal waits at a time: the earlier one is done for good before the next is hidden.
  commit();
  text_ = std::move(text);
  whatFailed_ = std::move(whatFailed);
  commit_ = std::move(remove);
  model_.setHidden(std::move(hidden));
  timer_.start();
  Q_EMIT changed();
}

void PendingRemoval::undo() {
  if (!isPending()) return;
  commit_ = nullptr;
  finish();
}

void PendingRemoval::commit() {
  if (!isPending()) return;
  // Taken first, so that a quit arriving while the core works cannot run the same removal twice.
  const std::function<QString()> remove = std::exchange(commit_, nullptr);
  const QString whatFailed = whatFailed_;
  const QString refusal = remove();
  finish();
  if (!refusal.isEmpty() && !quitting_) Q_EMIT refused(whatFailed, refusal);
}

void PendingRemoval::finish() {
  timer_.stop();
  text_.clear();
  model_.setHidden({});
  Q_EMIT changed();
}

}  // namespace minutari::app
