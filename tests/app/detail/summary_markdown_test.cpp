// The summary's light Markdown: escape repair, line classification and inline runs, and the view they make.
#include "app/detail/SummaryMarkdown.h"
#include "app/detail/SummaryMarkdownView.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

namespace minutari::app {
namespace {

namespace md = summary_markdown;
using Kind = md::BlockKind;

QString u(const char* text) { return QString::fromUtf8(text); }

TEST(SummaryMarkdown, EscapeRepairDecodesOnlyAValidJsonStringOnOneLine) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(## Plan\n- a\n- b)", "## Plan\n- a\n- b"},
      {R"(say \"hi\" \u00e9 \ud83d\ude00 a\/b \\ \t)", "say \"hi\" é 😀 a/b \\ \t"},
      {"## Plan\n- a\\nb", "## Plan\n- a\\nb"},            // real breaks: left as written
      {R"({"json": "looking"})", R"({"json": "looking"})"},  // no backslash
      {R"(a \q b)", R"(a \q b)"},                            // not a JSON escape
      {R"(say "hi"\n)", R"(say "hi"\n)"},                    // an unescaped quote
      {R"(lone \ud800 half)", R"(lone \ud800 half)"},        // half a surrogate pair
      {R"(short \u12)", R"(short \u12)"},
      {"tab\\n\x01", "tab\\n\x01"},  // a control character
      {R"(ends with \)", R"(ends with \)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(md::normalizedText(u(text)), u(expected)) << text;
}

TEST(SummaryMarkdown, LinesAreClassifiedOneByOne) {
  struct Case {
    const char* line;
    Kind kind;
    const char* content;
    int indent = 0;
  };
  const Case cases[] = {
      {"## Plan", Kind::h2, "Plan"},          {"# Plan ", Kind::h2, "Plan"},
      {"###  Detail", Kind::h3, "Detail"},    {"##word", Kind::paragraph, "##word"},
      {"#### x", Kind::paragraph, "#### x"},  {"#", Kind::paragraph, "#"},
      {"- a", Kind::bullet, "a"},             {"* a ", Kind::bullet, "a"},
      {"\u2022 a", Kind::bullet, "a"},        {"\u2022x", Kind::bullet, "x"},
      {"-word", Kind::paragraph, "-word"},    {"*x*", Kind::paragraph, "*x*"},
      {"**x**", Kind::paragraph, "**x**"},    {"  - deep", Kind::bullet, "deep", 1},
      {"\t\t- tabbed", Kind::bullet, "tabbed", 1}, {"      - deeper", Kind::bullet, "deeper", 1},
      {" - one space", Kind::bullet, "one space", 0}, {"1. x", Kind::paragraph, "1. x"},
      {"> q", Kind::paragraph, "> q"},        {"---", Kind::paragraph, "---"},
      {" \t ", Kind::blank, ""},              {"\u00A0text\u3000", Kind::paragraph, "text"},
  };
  for (const auto& [line, kind, content, indent] : cases) {
    const QList<md::Block> blocks = md::blocks(u(line));
    ASSERT_EQ(blocks.size(), 1) << line;
    EXPECT_EQ(blocks[0], (md::Block{0, kind, indent, u(content)})) << line;
  }
}

TEST(SummaryMarkdown, EscapedAndRealBreaksGiveTheSameLinesAndIdsCountBlankLines) {
  const QList<md::Block> expected{{0, Kind::h2, 0, u("Plan")}, {1, Kind::bullet, 0, u("a")}, {2, Kind::bullet, 0, u("b")}};
  EXPECT_EQ(md::blocks(u(R"(## Plan\n- a\n- b)")), expected);
  EXPECT_EQ(md::blocks(u("## Plan\n- a\n- b")), expected);

  EXPECT_EQ(md::blocks(u("Intro\n\n\n## Next\r\n")),
            (QList<md::Block>{{0, Kind::paragraph, 0, u("Intro")}, {1, Kind::blank, 0, {}}, {2, Kind::blank, 0, {}},
                              {3, Kind::h2, 0, u("Next\r")}, {4, Kind::blank, 0, {}}}))
      << "a carriage return stays part of its line";
  EXPECT_EQ(md::blocks({}), (QList<md::Block>{{0, Kind::blank, 0, {}}}));
}

TEST(SummaryMarkdown, InlineRunsCarryStylesAndOnlySafeLinks) {
  using Runs = QList<md::Run>;
  EXPECT_EQ(md::inlineRuns(u("**x**")), (Runs{{u("x"), true}}));
  EXPECT_EQ(md::inlineRuns(u("a *b* `c  d` e")),
            (Runs{{u("a ")}, {u("b"), false, true}, {u(" ")}, {u("c  d"), false, false, true}, {u(" e")}}));
  EXPECT_EQ(md::inlineRuns(u("see [docs](https://example.org/a?b=1&amp;c) now")),
            (Runs{{u("see ")}, {u("docs"), false, false, false, u("https://example.org/a?b=1&c")}, {u(" now")}}));
  EXPECT_EQ(md::inlineRuns(u("[mail](mailto:ann@example.org)")),
            (Runs{{u("mail"), false, false, false, u("mailto:ann@example.org")}}));
  EXPECT_EQ(md::inlineRuns(u("[run](file:///etc/passwd) [js](javascript:alert(1))")),
            (Runs{{u("run js")}}));
  // Block syntax stays text, spaces stay as typed, and no HTML is read.
  for (const char* line : {"1. x", "> q", "---", "#### x", "```", "a   b", "<b>x</b>", "+ item"}) {
    EXPECT_EQ(md::inlineRuns(u(line)), (Runs{{u(line)}})) << line;
  }
  EXPECT_EQ(md::inlineRuns(u("AT&amp;T &#233;")), (Runs{{u("AT&T é")}}));
  EXPECT_EQ(md::inlineRuns({}), Runs{});
}

TEST(SummaryMarkdownView, RunsBecomeCharFormatsAndLinesKeepTheirSpacing) {
  SummaryMarkdownView view;
  view.setText(u(R"(## Plan\n- **Ann** books [room](https://example.org)\n  - later\n\n### Risks)"));
  QTextBlock block = view.document()->firstBlock();
  EXPECT_EQ(block.text(), u("Plan"));
  EXPECT_EQ(block.blockFormat().topMargin(), 0);
  EXPECT_TRUE(block.begin().fragment().charFormat().font().bold());

  block = block.next();
  EXPECT_EQ(block.text(), u("\u2022 Ann books room"));
  EXPECT_EQ(block.blockFormat().leftMargin() + block.blockFormat().textIndent(), 0) << "the bullet at the margin";
  QStringList anchors;
  QStringList bold;
  for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
    const QTextCharFormat format = fragment.fragment().charFormat();
    if (format.isAnchor()) anchors.append(format.anchorHref());
    if (format.font().bold()) bold.append(fragment.fragment().text());
  }
  EXPECT_EQ(anchors, QStringList{u("https://example.org")});
  EXPECT_EQ(bold, QStringList{u("Ann")});

  block = block.next();
  EXPECT_EQ(block.text(), u("\u2022 later"));
  EXPECT_EQ(block.blockFormat().leftMargin() + block.blockFormat().textIndent(), 14);
  block = block.next();
  EXPECT_EQ(block.text(), QString());
  EXPECT_EQ(block.blockFormat().lineHeight(), 2);
  block = block.next();
  EXPECT_EQ(block.text(), u("Risks"));
  EXPECT_EQ(block.blockFormat().topMargin(), 4 + 2);

  view.setText(u("Intro\n## Second"));
  EXPECT_EQ(view.document()->lastBlock().blockFormat().topMargin(), 4 + 6) << "a later heading gets room above it";
  view.setText({});
  EXPECT_EQ(view.document()->blockCount(), 1);
}

TEST(SummaryMarkdownView, AWrappedBulletGoesOnUnderItsTextNotUnderTheBullet) {
  SummaryMarkdownView view;
  view.setText(u("- the first point is long enough to wrap onto a second and a third line"));
  const std::unique_ptr<QTextDocument> narrow(view.document()->clone());
  narrow->setTextWidth(160);
  ASSERT_GT(narrow->size().height(), 0);  // laid out
  const QTextBlock block = narrow->firstBlock();
  const QTextLayout* layout = block.layout();
  ASSERT_GE(layout->lineCount(), 2);
  const qreal textStart = layout->lineAt(0).cursorToX(2);  // after "• "
  EXPECT_NEAR(layout->lineAt(1).x(), textStart, 1.0);
  EXPECT_GT(layout->lineAt(1).x(), layout->lineAt(0).x());
}

}  // namespace
}  // namespace minutari::app
