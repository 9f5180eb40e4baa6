#include "app/browser/SidebarRows.h"

#include <QHash>

namespace minutari::app::browser {

namespace {

// Roots and children of one folder tree, by parent id, keeping the list's order.
template <class Node>
struct Tree {
  QList<const Node*> roots;
  QHash<int64_t, QList<const Node*>> children;

  explicit Tree(const QList<Node>& folders) {
    for (const Node& folder : folders) {
      if (folder.parentID) {
        children[*folder.parentID].append(&folder);
      } else {
        roots.append(&folder);
      }
    }
  }
};

// Visits the tree depth first; `descend` says whether a folder's children are shown. Each folder is
// visited at most once, so a cycle below a root ends where it would repeat.
template <class Node, class Visit, class Descend>
void walk(const Tree<Node>& tree, Visit visit, Descend descend) {
  QSet<int64_t> seen;
  auto visitFolder = [&](auto& self, const Node& folder, int depth) -> void {
    if (seen.contains(folder.id)) return;
    seen.insert(folder.id);
    const QList<const Node*> children = tree.children.value(folder.id);
    visit(folder, depth, !children.isEmpty());
    if (children.isEmpty() || !descend(folder)) return;
    for (const Node* child : children) self(self, *child, depth + 1);
  };
  for (const Node* root : tree.roots) visitFolder(visitFolder, *root, 0);
}

}  // namespace

QList<FolderRow> folderRows(const QList<Folder>& folders, const QSet<int64_t>& expanded) {
  QList<FolderRow> rows;
  walk(
      Tree<Folder>(folders),
      [&](const Folder& folder, int depth, bool hasChildren) { rows.append({folder, depth, hasChildren}); },
      [&](const Folder& folder) { return expanded.contains(folder.id); });
  return rows;
}

QList<BookmarkFolderRow> bookmarkFolderRows(const QList<BookmarkFolder>& folders) {
  QList<BookmarkFolderRow> rows;
  walk(
      Tree<BookmarkFolder>(folders), [&](const BookmarkFolder& folder, int depth, bool) { rows.append({folder, depth}); },
      [](const BookmarkFolder&) { return true; });
  return rows;
}

std::optional<int64_t> strictInt64(const QString& text) {
  const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
  if (text.size() == digitsFrom) return std::nullopt;
  for (qsizetype at = digitsFrom; at < text.size(); ++at) {
    if (text[at] < QLatin1Char('0') || text[at] > QLatin1Char('9')) return std::nullopt;
  }
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  return ok ? std::optional<int64_t>(value) : std::nullopt;
}

std::optional<int64_t> folderPayloadID(const QString& text) {
  static const QString prefix = QStringLiteral("folder:");
  if (!text.startsWith(prefix)) return std::nullopt;
  return strictInt64(text.mid(prefix.size()));
}

QString folderPayload(int64_t folderID) { return QStringLiteral("folder:%1").arg(folderID); }

QStringList payloadItems(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

}  // namespace minutari::app::browser
