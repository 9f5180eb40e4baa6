#include "app/detail/TranscriptLinks.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <algorithm>

namespace minutari::app::TranscriptLinks {

namespace {

const QString scheme = QStringLiteral("minutari");

// The characters a query keeps as they are, "&" left out: it separates the query's items.
bool keptInQuery(char byte) {
  static const QByteArray punctuation = QByteArrayLiteral("-._~!$'()*+,;=:/?@");
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         punctuation.contains(byte);
}

QString percentEncoded(const QString& text) {
  static const char digits[] = "0123456789ABCDEF";
  QString encoded;
  for (const char byte : text.toUtf8()) {
    if (keptInQuery(byte)) {
      encoded.append(QLatin1Char(byte));
      continue;
    }
    const auto value = static_cast<unsigned char>(byte);
    encoded.append(QLatin1Char('%'));
    encoded.append(QLatin1Char(digits[value >> 4]));
    encoded.append(QLatin1Char(digits[value & 0xF]));
  }
  return encoded;
}

// The value of the first query item called `name` of a link of this scheme and `host`, percent-decoded
// ("+" stays "+"); none for another scheme or host, or when no such item has a value.
std::optional<QString> queryValue(const QString& href, QStringView host, QStringView name) {
  const QString prefix = scheme + QStringLiteral("://");
  if (!href.startsWith(prefix)) return std::nullopt;
  const QStringView rest = QStringView(href).mid(prefix.size());
  qsizetype hostEnd = rest.size();
  for (const QChar stop : {u'/', u'?', u'#'}) {
    if (const auto at = rest.indexOf(stop); at >= 0) hostEnd = std::min(hostEnd, at);
  }
  const auto queryStart = rest.indexOf(QLatin1Char('?'));
  if (rest.left(hostEnd) != host || queryStart < 0) return std::nullopt;
  QStringView query = rest.mid(queryStart + 1);
  if (const auto fragment = query.indexOf(QLatin1Char('#')); fragment >= 0) query = query.left(fragment);
  for (const QStringView item : query.split(QLatin1Char('&'))) {
    const auto equals = item.indexOf(QLatin1Char('='));
    if (item.left(equals < 0 ? item.size() : equals) != name) continue;
    if (equals < 0) return std::nullopt;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
  }
  return std::nullopt;
}

}  // namespace

QString seek(int64_t ms) { return QStringLiteral("minutari://seek?ms=%1").arg(ms); }

QString rename(const QString& speaker) { return QStringLiteral("minutari://rename?speaker=") + percentEncoded(speaker); }

std::optional<int64_t> seekTarget(const QString& href) {
  const auto value = queryValue(href, u"seek", u"ms");
  if (!value) return std::nullopt;
  const QStringView digits = value->startsWith(QLatin1Char('+')) || value->startsWith(QLatin1Char('-'))
                                 ? QStringView(*value).mid(1)
                                 : QStringView(*value);
  if (digits.isEmpty() || !std::ranges::all_of(digits, [](QChar c) { return c >= u'0' && c <= u'9'; })) {
    return std::nullopt;
  }
  bool ok = false;
  const qlonglong ms = value->toLongLong(&ok);
  if (!ok) return std::nullopt;
  return ms;
}

std::optional<QString> renameTarget(const QString& href) {
  auto speaker = queryValue(href, u"rename", u"speaker");
  if (!speaker || speaker->isEmpty()) return std::nullopt;
  return speaker;
}

}  // namespace minutari::app::TranscriptLinks
