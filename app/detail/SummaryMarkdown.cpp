#include "app/detail/SummaryMarkdown.h"

#include "app/library/TextTrimming.h"

#include <md4c.h>

#include <array>

namespace minutari::app::summary_markdown {

namespace {

std::optional<char16_t> hexUnit(QStringView digits) {
  bool ok = false;
  const uint value = digits.toUInt(&ok, 16);
  if (!ok || digits.size() != 4) return std::nullopt;
  return static_cast<char16_t>(value);
}

// The body of a JSON string, decoded as strictly as a JSON reader does: no raw quotes or control
// characters, only JSON's escapes, and surrogates only in pairs.
std::optional<QString> decodeJsonStringBody(const QString& body) {
  QString decoded;
  decoded.reserve(body.size());
  for (qsizetype i = 0; i < body.size(); ++i) {
    const QChar c = body[i];
    if (c == QLatin1Char('"') || c.unicode() < 0x20) return std::nullopt;
    if (c != QLatin1Char('\\')) {
      if (c.isLowSurrogate() || (c.isHighSurrogate() && (i + 1 >= body.size() || !body[i + 1].isLowSurrogate()))) {
        return std::nullopt;
      }
      decoded.append(c);
      continue;
    }
    if (++i >= body.size()) return std::nullopt;
    switch (body[i].unicode()) {
      case '"': decoded.append(QLatin1Char('"')); break;
      case '\\': decoded.append(QLatin1Char('\\')); break;
      case '/': decoded.append(QLatin1Char('/')); break;
      case 'b': decoded.append(QChar(0x08)); break;
      case 'f': decoded.append(QChar(0x0C)); break;
      case 'n': decoded.append(QLatin1Char('\n')); break;
      case 'r': decoded.append(QLatin1Char('\r')); break;
      case 't': decoded.append(QLatin1Char('\t')); break;
      case 'u': {
        const auto unit = hexUnit(QStringView(body).mid(i + 1, 4));
        if (!unit) return std::nullopt;
        i += 4;
        decoded.append(QChar(*unit));
        break;
      }
      default: return std::nullopt;
    }
  }
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    if (decoded[i].isHighSurrogate() && i + 1 < decoded.size() && decoded[i + 1].isLowSurrogate()) {
      ++i;
    } else if (decoded[i].isSurrogate()) {
      return std::nullopt;
    }
  }
  return decoded;
}

// The state of one inline parse: the styles open at this point of the line and the runs so far.
struct InlineParse {
  int bold = 0;
  int italic = 0;
  int code = 0;
  QList<QString> links;
  QList<Run> runs;

  void append(const QString& text) {
    if (text.isEmpty()) return;
    Run run{text, bold > 0, italic > 0, code > 0, links.isEmpty() ? QString() : links.last()};
    if (!runs.isEmpty()) {
      Run& last = runs.last();
      if (last.bold == run.bold && last.italic == run.italic && last.code == run.code && last.href == run.href) {
        last.text += text;
        return;
      }
    }
    runs.append(run);
  }
};

// "&amp;" and the like, as the character they name; an unknown name stays as written.
QString decodedEntity(const QString& entity) {
  static const std::array<std::pair<const char*, char16_t>, 6> named{
      {{"&amp;", u'&'}, {"&lt;", u'<'}, {"&gt;", u'>'}, {"&quot;", u'"'}, {"&apos;", u'\''}, {"&nbsp;", u'\u00A0'}}};
  for (const auto& [name, character] : named) {
    if (entity == QLatin1String(name)) return QString(QChar(character));
  }
  if (entity.startsWith(QStringLiteral("&#"))) {
    const bool hex = entity.size() > 2 && (entity[2] == QLatin1Char('x') || entity[2] == QLatin1Char('X'));
    bool ok = false;
    const uint code = QStringView(entity).mid(hex ? 3 : 2).chopped(1).toUInt(&ok, hex ? 16 : 10);
    if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
      const char32_t point = code;
      return QString::fromUcs4(&point, 1);
    }
    return QString(QChar(0xFFFD));
  }
  return entity;
}

QString attributeText(const MD_ATTRIBUTE& attribute) {
  QString text;
  for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
    const auto begin = attribute.substr_offsets[i];
    const auto end = attribute.substr_offsets[i + 1];
    const QString piece = QString::fromUtf8(attribute.text + begin, static_cast<qsizetype>(end - begin));
    text += attribute.substr_types[i] == MD_TEXT_ENTITY ? decodedEntity(piece) : piece;
  }
  return text;
}

// Only links a browser or mail program opens safely become links; the rest stays text.
bool isOpenableLink(const QString& href) {
  const QString scheme = href.section(QLatin1Char(':'), 0, 0).toLower();
  return href.contains(QLatin1Char(':')) &&
         (scheme == QStringLiteral("http") || scheme == QStringLiteral("https") || scheme == QStringLiteral("mailto"));
}

int enterSpan(MD_SPANTYPE type, void* detail, void* userdata) {
  auto& parse = *static_cast<InlineParse*>(userdata);
  switch (type) {
    case MD_SPAN_STRONG: ++parse.bold; break;
    case MD_SPAN_EM: ++parse.italic; break;
    case MD_SPAN_CODE: ++parse.code; break;
    case MD_SPAN_A: {
      const QString href = attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href);
      parse.links.append(isOpenableLink(href) ? href : QString());
      break;
    }
    default: break;
  }
  return 0;
}

int leaveSpan(MD_SPANTYPE type, void*, void* userdata) {
  auto& parse = *static_cast<InlineParse*>(userdata);
  switch (type) {
    case MD_SPAN_STRONG: --parse.bold; break;
    case MD_SPAN_EM: --parse.italic; break;
    case MD_SPAN_CODE: --parse.code; break;
    case MD_SPAN_A: parse.links.removeLast(); break;
    default: break;
  }
  return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR* characters, MD_SIZE size, void* userdata) {
  auto& parse = *static_cast<InlineParse*>(userdata);
  const QString piece = QString::fromUtf8(characters, static_cast<qsizetype>(size));
  switch (type) {
    case MD_TEXT_NULLCHAR: parse.append(QString(QChar(0xFFFD))); break;
    case MD_TEXT_ENTITY: parse.append(decodedEntity(piece)); break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR: parse.append(QStringLiteral(" ")); break;
    default: parse.append(piece); break;
  }
  return 0;
}

int ignoreBlock(MD_BLOCKTYPE, void*, void*) { return 0; }

// A word joiner in front of the line keeps whatever the line begins with from starting a block (a list,
// a quote, a rule, a heading, a code fence), while inline syntax right after it still counts.
constexpr char16_t blockGuard = u'\u2060';

}  // namespace

QString normalizedText(const QString& text) {
  if (text.contains(QLatin1Char('\n')) || !text.contains(QLatin1Char('\\'))) return text;
  return decodeJsonStringBody(text).value_or(text);
}

std::optional<Bullet> bulletIn(const QString& line) {
  qsizetype leading = 0;
  while (leading < line.size() && (line[leading] == QLatin1Char(' ') || line[leading] == QLatin1Char('\t'))) ++leading;
  const QString trimmed = trimBlanks(line);
  static const std::array<QString, 4> markers{QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("\u2022 "),
                                              QStringLiteral("\u2022")};
  for (const QString& marker : markers) {
    if (trimmed.startsWith(marker)) return Bullet{trimBlanks(trimmed.mid(marker.size())), leading > 1 ? 1 : 0};
  }
  return std::nullopt;
}

QList<Block> blocks(const QString& text) {
  QList<Block> result;
  const QStringList lines = normalizedText(text).split(QLatin1Char('\n'));
  for (int id = 0; id < lines.size(); ++id) {
    const QString& line = lines[id];
    const QString t = trimBlanks(line);
    const auto heading = [&](BlockKind kind, int marker) { return Block{id, kind, 0, trimBlanks(t.mid(marker))}; };
    if (t.isEmpty()) {
      result.append({id, BlockKind::blank, 0, {}});
    } else if (t.startsWith(QStringLiteral("### "))) {
      result.append(heading(BlockKind::h3, 4));
    } else if (t.startsWith(QStringLiteral("## "))) {
      result.append(heading(BlockKind::h2, 3));
    } else if (t.startsWith(QStringLiteral("# "))) {
      result.append(heading(BlockKind::h2, 2));
    } else if (const auto bullet = bulletIn(line)) {
      result.append({id, BlockKind::bullet, bullet->indent, bullet->text});
    } else {
      result.append({id, BlockKind::paragraph, 0, t});
    }
  }
  return result;
}

QList<Run> inlineRuns(const QString& content) {
  if (content.isEmpty()) return {};
  const QByteArray source = (QString(QChar(blockGuard)) + content).toUtf8();
  InlineParse parse;
  MD_PARSER parser{};
  parser.flags = MD_FLAG_NOHTML;
  parser.enter_block = ignoreBlock;
  parser.leave_block = ignoreBlock;
  parser.enter_span = enterSpan;
  parser.leave_span = leaveSpan;
  parser.text = text;
  if (md_parse(source.constData(), static_cast<MD_SIZE>(source.size()), &parser, &parse) != 0 || parse.runs.isEmpty() ||
      !parse.runs.first().text.startsWith(QChar(blockGuard))) {
    return {Run{content}};
  }
  parse.runs.first().text.remove(0, 1);
  if (parse.runs.first().text.isEmpty()) parse.runs.removeFirst();
  return parse.runs;
}

}  // namespace minutari::app::summary_markdown
