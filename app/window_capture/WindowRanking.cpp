#include "app/window_capture/WindowRanking.h"

#include "app/support/Logging.h"

#include <algorithm>
#include <array>
#include <limits>

namespace minutari::app {

namespace {

constexpr qint64 unlistedRank = std::numeric_limits<qint64>::max();

qint64 rankOf(const ZOrderRanks& ranks, quint32 id) { return ranks.value(id, unlistedRank); }

bool isRecordable(const WindowRecord& window) {
  return window.onScreen && window.size.width() >= 320 && window.size.height() >= 240;
}

double area(const QSizeF& size) { return size.width() * size.height(); }

WindowCandidate candidateOf(const WindowRecord& window) {
  return {window.id, window.title.value_or(QString()), window.size, window.ownerID.value_or(QString())};
}

int evenPixels(double points) { return static_cast<int>(points * 2) & ~1; }

}  // namespace

bool isCallLike(const QString& title) {
  static const std::array<QLatin1StringView, 7> words{
      QLatin1StringView("meet.google"), QLatin1StringView("google meet"), QLatin1StringView("huddle"),
      QLatin1StringView("is presenting"), QLatin1StringView("meeting"), QLatin1StringView("call"),
      QLatin1StringView("webex")};
  const QString lower = title.toLower();
  return std::ranges::any_of(words, [&](QLatin1StringView word) { return lower.contains(word); });
}

ZOrderRanks zOrderRanks(const QList<quint32>& frontToBack) {
  ZOrderRanks ranks;
  for (qsizetype position = 0; position < frontToBack.size(); ++position) ranks.insert(frontToBack[position], position);
  return ranks;
}

QList<WindowCandidate> rankApplicationWindows(const QList<WindowRecord>& windows, const QString& ownerID,
                                              const ZOrderRanks& ranks) {
  QList<WindowRecord> kept;
  for (const WindowRecord& window : windows) {
    if (window.ownerID == ownerID && isRecordable(window)) kept.append(window);
  }
  for (const WindowRecord& window : kept) {
    qCInfo(lcWindowRecorder).noquote()
        << QStringLiteral("WindowRecorder candidate: title='%1' %2x%3 windowID=%4 z=%5 callLike=%6")
               .arg(window.title.value_or(QStringLiteral("?")))
               .arg(static_cast<int>(window.size.width()))
               .arg(static_cast<int>(window.size.height()))
               .arg(window.id)
               .arg(static_cast<qint32>(rankOf(ranks, window.id)))
               .arg(isCallLike(window.title.value_or(QString())) ? 1 : 0);
  }
  std::ranges::stable_sort(kept, [&](const WindowRecord& a, const WindowRecord& b) {
    const bool aCall = isCallLike(a.title.value_or(QString()));
    const bool bCall = isCallLike(b.title.value_or(QString()));
    if (aCall != bCall) return aCall;
    const qint64 aRank = rankOf(ranks, a.id);
    const qint64 bRank = rankOf(ranks, b.id);
    if (aRank != bRank) return aRank < bRank;
    return area(a.size) > area(b.size);
  });
  QList<WindowCandidate> candidates;
  for (const WindowRecord& window : kept) candidates.append(candidateOf(window));
  return candidates;
}

QList<WindowCandidate> rankAllWindows(const QList<WindowRecord>& windows, const ZOrderRanks& ranks) {
  QList<WindowRecord> kept;
  for (const WindowRecord& window : windows) {
    if (isRecordable(window) && !window.title.value_or(QString()).isEmpty()) kept.append(window);
  }
  std::ranges::stable_sort(kept, [&](const WindowRecord& a, const WindowRecord& b) {
    return rankOf(ranks, a.id) < rankOf(ranks, b.id);
  });
  QList<WindowCandidate> candidates;
  for (const WindowRecord& window : kept) candidates.append(candidateOf(window));
  return candidates;
}

QSize videoPixelSize(const QSizeF& points) { return {evenPixels(points.width()), evenPixels(points.height())}; }

qint64 videoBitRate(const QSize& pixels) {
  return std::max<qint64>(1'000'000, qint64{pixels.width()} * pixels.height() * 3 / 4);
}

}  // namespace minutari::app
