#pragma once

// The sidebar's folder trees as flat rows in display order, and the plain-text drag payloads of the
// library window: a meeting drags its identifier, a bookmark its id, a meeting folder "folder:<id>".

#include "app/library/LibraryTypes.h"

#include <QSet>
#include <QStringList>

#include <optional>

namespace minutari::app::browser {

struct FolderRow {
  Folder folder;
  int depth = 0;
  bool hasChildren = false;
  bool operator==(const FolderRow&) const = default;
};

struct BookmarkFolderRow {
  BookmarkFolder folder;
  int depth = 0;
  bool operator==(const BookmarkFolderRow&) const = default;
};

// The visible meeting folders: roots in list order, each followed by its children when it is expanded.
// A folder whose parent is not listed, or that only a cycle of parents reaches, is left out.
QList<FolderRow> folderRows(const QList<Folder>& folders, const QSet<int64_t>& expanded);
// Every bookmark folder, each followed by all of its children.
QList<BookmarkFolderRow> bookmarkFolderRows(const QList<BookmarkFolder>& folders);

// A whole decimal 64-bit integer, with an optional sign and nothing else.
std::optional<int64_t> strictInt64(const QString& text);
// The folder id of a "folder:<id>" payload.
std::optional<int64_t> folderPayloadID(const QString& text);
QString folderPayload(int64_t folderID);
// One dragged item per line.
QStringList payloadItems(const QString& text);

}  // namespace minutari::app::browser
