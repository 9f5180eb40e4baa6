#include "app/settings/ModelRowTexts.h"

#include "app/library/LibraryTypes.h"
#include "app/support/DesktopWording.h"
#include "app/support/FailureWords.h"

#include <cmath>

namespace minutari::app {

namespace {

constexpr int64_t bytesPerMegabyte = 1'000'000;

}  // namespace

QString ramFitLine(int64_t needBytes, int64_t physicalMemory) {
  const QString need = formatByteCount(needBytes);
  const QString have = formatByteCount(physicalMemory);
  switch (ramFitFor(needBytes, physicalMemory)) {
    case RamFit::fits:
      return desktopWording(QStringLiteral("Needs ~%1 RAM \u00b7 runs on this Mac (%2)").arg(need, have));
    case RamFit::tight:
      return desktopWording(QStringLiteral("Needs ~%1 RAM \u00b7 tight fit on this Mac (%2) \u2014 may be slow").arg(need, have));
    case RamFit::exceeds:
      break;
  }
  return desktopWording(QStringLiteral("Needs ~%1 RAM \u00b7 exceeds this Mac's %2 \u2014 not recommended").arg(need, have));
}

QString ramWarningLine(int64_t needBytes, int64_t physicalMemory) {
  const QString need = formatByteCount(needBytes);
  switch (ramFitFor(needBytes, physicalMemory)) {
    case RamFit::fits:
      return {};
    case RamFit::tight:
      return QStringLiteral("Needs ~%1 RAM \u2014 tight fit, may be slow").arg(need);
    case RamFit::exceeds:
      break;
  }
  return desktopWording(QStringLiteral("Needs ~%1 RAM \u2014 exceeds this Mac's memory").arg(need));
}

QString downloadStatusLine(const ModelDownload& download, int approxMegabytes) {
  const float progress = clampedProgress(download.progress);
  const int64_t approx = int64_t{approxMegabytes} * bytesPerMegabyte;
  switch (download.status) {
    case LocalModelStatus::missing:
      return QStringLiteral("Not downloaded \u00b7 ~%1").arg(formatByteCount(approx));
    case LocalModelStatus::downloading: {
      // The core reports the file's size only once it is final, so the part done is estimated.
      const auto percent = static_cast<int>(std::lround(progress * 100.0F));
      const auto done = static_cast<int64_t>(static_cast<double>(progress) * static_cast<double>(approx));
      return QStringLiteral("Downloading %1% (%2 / ~%3)").arg(percent).arg(formatByteCount(done), formatByteCount(approx));
    }
    case LocalModelStatus::ready:
      return QStringLiteral("Ready \u00b7 %1 on disk").arg(formatByteCount(download.sizeBytes));
    case LocalModelStatus::failed:
      break;
  }
  if (download.error.isEmpty()) return QStringLiteral("Download failed");
  return FailureWords::plain(download.error).sentence(QStringLiteral("Download failed"));
}

int truncatedPercent(float progress) { return static_cast<int>(clampedProgress(progress) * 100.0F); }

}  // namespace minutari::app
