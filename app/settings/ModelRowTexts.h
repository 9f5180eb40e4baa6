#pragma once

#include "app/settings/ModelDownloads.h"

#include <QString>

namespace minutari::app {

// The texts of a downloadable model's row.

// "Needs ~2.0 GB RAM · runs on this computer (16.0 GB)", by the model's fit.
QString ramFitLine(int64_t needBytes, int64_t physicalMemory);

// The short warning of the first-run pages: "Needs ~4.9 GB RAM — tight fit, may be slow", "… — exceeds
// this computer's memory", or nothing when the model fits.
QString ramWarningLine(int64_t needBytes, int64_t physicalMemory);

// "Not downloaded · ~574 MB", "Downloading 43% (246 / ~574 MB)", "Ready · 1.79 GB on disk",
// "Download failed: no connection to huggingface.co. Check your connection, then Retry.". `approxMegabytes` is
// the model's nominal size.
QString downloadStatusLine(const ModelDownload& download, int approxMegabytes);

// The whole percentage of a progress, truncated: 0.999 is 99.
int truncatedPercent(float progress);

}  // namespace minutari::app
