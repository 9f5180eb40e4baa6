#pragma once

#include "app/settings/ModelDownloads.h"

#include <QString>

#include <optional>

namespace minutari::app {

// The semantic-search model's file on the host, in decimal megabytes.
inline constexpr int semanticModelMegabytes = 132;

// What the semantic-search status line shows, in Settings and in the onboarding alike: only what is true
// of the model and the index at this moment.
struct SemanticStatus {
  enum class Mark { none, ready, problem };
  QString text;
  Mark mark = Mark::none;
  // The model is on its way or the library is being indexed: the bar shows this fraction.
  std::optional<float> progress;
  // "Download" while the model is missing, "Retry" after a failure; empty when there is nothing to do.
  QString action;
  // The action's button as a screen reader names it: what it acts on, which its one word leaves to the eye.
  QString actionName;
};

// `readyText` is the line once everything is done.
SemanticStatus semanticStatus(const SemanticState& state, const QString& readyText);

}  // namespace minutari::app
