#include "app/detail/TranscriptMenus.h"

#include "app/detail/SpeakerColor.h"
#include "app/platform/symbols/Symbols.h"
#include "app/support/MenuText.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>

namespace minutari::app {

namespace {

constexpr int swatchSize = 12;

QIcon swatchIcon(const QString& hex) {
  const auto colour = colorFromHex(hex);
  if (!colour) return {};
  QPixmap dot(swatchSize, swatchSize);
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(*colour);
  painter.drawEllipse(QRectF(0, 0, swatchSize, swatchSize));
  return QIcon(dot);
}

}  // namespace

QMenu* transcriptSpeakerMenu(QWidget* parent, const QString& speaker, const TranscriptTextView::Hooks& hooks) {
  auto* menu = new QMenu(parent);
  menu->addAction(QStringLiteral("Rename…"), parent, [onTap = hooks.onSpeakerTap, speaker] {
    if (onTap) onTap(speaker);
  });
  QMenu* colours = menu->addMenu(QStringLiteral("Change color"));
  for (const SpeakerSwatch& swatch : SpeakerPalette::swatches) {
    const QString hex = QString::fromLatin1(swatch.hex);
    colours->addAction(swatchIcon(hex), QString::fromLatin1(swatch.name), parent,
                       [onRecolor = hooks.onRecolor, speaker, hex] {
                         if (onRecolor) onRecolor(speaker, hex);
                       });
  }
  menu->addSeparator();
  menu->addAction(QStringLiteral("Reset color"), parent, [onReset = hooks.onResetColor, speaker] {
    if (onReset) onReset(speaker);
  });
  return menu;
}

QMenu* transcriptBookmarkMenu(QTextEdit* parent, const BookmarkDraft& draft, const TranscriptTextView::Hooks& hooks) {
  auto add = [onAdd = hooks.onAddBookmark](const BookmarkDraft& proposal, std::optional<int64_t> folderID) {
    if (onAdd) onAdd(proposal, folderID);
  };
  auto* menu = new QMenu(parent);
  menu->addAction(QStringLiteral("Copy"), QKeySequence::Copy, parent, &QTextEdit::copy);
  menu->addSeparator();
  menu->addAction(symbols::icon(QStringLiteral("bookmark"), parent->palette().color(QPalette::WindowText)),
                  QStringLiteral("Bookmark"), parent, [add, lastFolder = hooks.lastBookmarkFolderID, draft] {
                    add(draft, lastFolder ? lastFolder() : std::nullopt);
                  });
  QMenu* folders = menu->addMenu(QStringLiteral("Bookmark to"));
  folders->addAction(QStringLiteral("Unfiled"), parent, [add, draft] { add(draft, std::nullopt); });
  const QList<BookmarkFolder> listed = hooks.bookmarkFolders ? hooks.bookmarkFolders() : QList<BookmarkFolder>();
  if (!listed.isEmpty()) folders->addSeparator();
  for (const BookmarkFolder& folder : listed) {
    folders->addAction(shownAsWritten(folder.name), parent, [add, draft, id = folder.id] { add(draft, id); });
  }
  return menu;
}

}  // namespace minutari::app
