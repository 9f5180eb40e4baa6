#include "app/settings/ModelRowTexts.h"

#include "app/support/DesktopWording.h"
#include "app/support/FailureWords.h"

#include <cmath>

namespace minutari::app {

QString ramFitLine(int64_t needBytes, int64_t physicalMemory) {
  const QString need = formatSize(needBytes);
  const QString have = formatSize(physicalMemory);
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
  const QString need = formatSize(needBytes);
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
  switch (download.status) {
    case LocalModelStatus::missing:
      return QStringLiteral("Not downloaded \u00b7 ~%1 MB").arg(approxMegabytes);
    case LocalModelStatus::downloading: {
      // The core reports the file's size only once it is final, so the part done is estimated.
      const auto percent = static_cast<int>(std::lround(progress * 100.0F));
      const auto done = static_cast<int64_t>(static_cast<double>(progress) * approxMegabytes);
      return QStringLiteral("Downloading %1% (%2 / ~%3 MB)").arg(percent).arg(done).arg(approxMegabytes);
    }
    case LocalModelStatus::ready: {
      const double megabytes = static_cast<double>(download.sizeBytes) / 1000000.0;
      if (megabytes >= 1024.0) return QString::asprintf("Ready \u00b7 %.2f GB on disk", megabytes / 1024.0);
      return QString::asprintf("Ready \u00b7 %.0f MB on disk", megabytes);
    }
    case LocalModelStatus::failed:
      break;
  }
  if (download.error.isEmpty()) return QStringLiteral("Download failed");
  return FailureWords::plain(download.error).sentence(QStringLiteral("Download failed"));
}

int truncatedPercent(float progress) { return static_cast<int>(clampedProgress(progress) * 100.0F); }

}  // namespace minutari::app
