#pragma once

// The light Markdown of meeting summaries: "## " headings, bulleted items with one level of nesting,
// paragraphs and blank lines, each line on its own, with emphasis, strong emphasis, code and links inside
// a line. Summaries sometimes arrive as one line with their breaks still written as JSON escapes.

#include <QList>
#include <QString>

#include <optional>

namespace minutari::app::summary_markdown {

enum class BlockKind { bullet, h2, h3, paragraph, blank };

struct Block {
  // The index of the source line, blank lines included.
  int id = 0;
  BlockKind kind = BlockKind::paragraph;
  // 0 or 1; bullets only.
  int indent = 0;
  QString content;

  bool operator==(const Block&) const = default;
};

struct Bullet {
  QString text;
  int indent = 0;

  bool operator==(const Bullet&) const = default;
};

// One piece of a line's text with its inline styles; `href` only for links that may be opened.
struct Run {
  QString text;
  bool bold = false;
  bool italic = false;
  bool code = false;
  QString href;

  bool operator==(const Run&) const = default;
};

// A single line holding a backslash is decoded as the body of a JSON string; anything else, and a line
// that does not decode, stays as written.
QString normalizedText(const QString& text);
QList<Block> blocks(const QString& text);
std::optional<Bullet> bulletIn(const QString& line);
// The inline Markdown of one line's content. Block syntax ("1. ", "> ", "---") stays text, white space
// stays as written, and no HTML is interpreted.
QList<Run> inlineRuns(const QString& content);

}  // namespace minutari::app::summary_markdown
