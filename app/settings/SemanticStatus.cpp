#include "app/settings/SemanticStatus.h"

#include "app/settings/ModelRowTexts.h"
#include "app/support/FailureWords.h"

namespace minutari::app {

namespace {

constexpr uint8_t backfillRunning = 1;
constexpr uint8_t backfillFailed = 3;

}  // namespace

SemanticStatus semanticStatus(const SemanticState& state, const QString& readyText) {
  const ModelDownload& model = state.embedding;
  switch (model.status) {
    case LocalModelStatus::missing:
      return {QStringLiteral("Not downloaded \u00b7 ~%1 MB").arg(semanticModelMegabytes), SemanticStatus::Mark::none,
              std::nullopt, QStringLiteral("Download"),
              QStringLiteral("Download the semantic search model")};
    case LocalModelStatus::downloading:
      return {QStringLiteral("Downloading model\u2026 %1%").arg(truncatedPercent(model.progress)),
              SemanticStatus::Mark::none, model.progress, {}};
    case LocalModelStatus::failed: {
      const QString reason = model.error.isEmpty() ? QStringLiteral("unknown error") : model.error;
      return {FailureWords::plain(reason).sentence(QStringLiteral("Download failed")), SemanticStatus::Mark::problem,
              std::nullopt, QStringLiteral("Retry"), QStringLiteral("Retry the semantic search model's download")};
    }
    case LocalModelStatus::ready: break;
  }
  if (state.backfillStatus == backfillRunning)
    return {QStringLiteral("Indexing library\u2026 %1%").arg(truncatedPercent(state.backfillProgress)),
            SemanticStatus::Mark::none, state.backfillProgress, {}};
  if (state.backfillStatus == backfillFailed)
    return {QStringLiteral("Indexing failed \u2014 it resumes on next launch."), SemanticStatus::Mark::problem,
            std::nullopt, QStringLiteral("Retry"), QStringLiteral("Retry indexing the library for semantic search")};
  return {readyText, SemanticStatus::Mark::ready, std::nullopt, {}};
}

}  // namespace minutari::app
