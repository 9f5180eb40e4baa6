#include "app/detail/SummaryMarkdownView.h"

#include "app/detail/PanelStyle.h"
#include "app/detail/SummaryMarkdown.h"
#include "app/support/FocusRing.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace minutari::app {

namespace {

namespace md = summary_markdown;

constexpr int lineSpacing = 4;
constexpr int bulletIndent = 14;
constexpr int bulletGap = 6;

struct LineLook {
  TextStyle style;
  QFont::Weight weight;
  bool secondary;
  int extraSpaceAbove;
};

LineLook lookOf(const md::Block& block) {
  switch (block.kind) {
    case md::BlockKind::h2: return {TextStyle::subheadline, QFont::Bold, false, block.id == 0 ? 0 : 6};
    case md::BlockKind::h3: return {TextStyle::callout, QFont::DemiBold, true, 2};
    default: return {TextStyle::callout, QFont::Normal, false, 0};
  }
}

}  // namespace

SummaryMarkdownView::SummaryMarkdownView(QWidget* parent) : QTextBrowser(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setOpenExternalLinks(true);
  setTextInteractionFlags(Qt::TextBrowserInteraction);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
  FocusRing::showOnText(*this);
  document()->setDocumentMargin(0);
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          &SummaryMarkdownView::fitHeight);
  rebuild();
}

void SummaryMarkdownView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  fitHeight();
}

// The document lays itself out in steps; its size is final only once asked for as a whole.
void SummaryMarkdownView::fitHeight() {
  document()->setTextWidth(viewport()->width());
  // The focus ring's room around the text is the difference between the view and its viewport.
  const int ringRoom = height() - viewport()->height();
  setFixedHeight(static_cast<int>(std::ceil(document()->size().height())) + ringRoom);
}

void SummaryMarkdownView::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  rebuild();
}

void SummaryMarkdownView::rebuild() {
  document()->clear();
  QTextCursor cursor(document());
  const QColor secondary = secondaryColor(*this);
  bool first = true;
  for (const md::Block& block : md::blocks(text_)) {
    const LineLook look = lookOf(block);
    QTextBlockFormat lineFormat;
    lineFormat.setTopMargin(first ? look.extraSpaceAbove : lineSpacing + look.extraSpaceAbove);
    if (block.kind == md::BlockKind::bullet) {
      // A hanging indent: wrapped lines start under the text, not under the bullet.
      const QFontMetrics metrics(styledFont(*this, look.style, look.weight));
      const int marker = metrics.horizontalAdvance(QStringLiteral("\u2022")) + bulletGap;
      lineFormat.setLeftMargin(block.indent * bulletIndent + marker);
      lineFormat.setTextIndent(-marker);
    }
    if (block.kind == md::BlockKind::blank) lineFormat.setLineHeight(2, QTextBlockFormat::FixedHeight);
    if (first) {
      cursor.setBlockFormat(lineFormat);
    } else {
      cursor.insertBlock(lineFormat);
    }
    first = false;

    QTextCharFormat base;
    base.setFont(styledFont(*this, look.style, look.weight));
    if (look.secondary) base.setForeground(secondary);
    if (block.kind == md::BlockKind::bullet) {
      QTextCharFormat marker = base;
      marker.setForeground(secondary);
      cursor.insertText(QStringLiteral("\u2022"), marker);
      QTextCharFormat gap = base;
      gap.setFontLetterSpacingType(QFont::AbsoluteSpacing);
      gap.setFontLetterSpacing(bulletGap - QFontMetrics(base.font()).horizontalAdvance(QLatin1Char(' ')));
      cursor.insertText(QStringLiteral(" "), gap);
    }
    for (const md::Run& run : md::inlineRuns(block.content)) {
      QTextCharFormat format = base;
      if (run.bold) format.setFontWeight(QFont::Bold);
      if (run.italic) format.setFontItalic(true);
      if (run.code) format.setFontFamilies({QStringLiteral("monospace")});
      if (!run.href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(run.href);
        format.setFontUnderline(true);
        format.setForeground(palette().color(QPalette::Link));
      }
      cursor.insertText(run.text, format);
    }
  }
}

}  // namespace minutari::app
