#pragma once

#include <QWidget>

class QGroupBox;

namespace minutari::app {

class DiarizationSection;
class PromptEditor;
class SettingsModel;
class SummarySection;

// Summaries, speaker separation, and the prompts while summaries are on.
class SummaryTab : public QWidget {
  Q_OBJECT

 public:
  explicit SummaryTab(SettingsModel& model, QWidget* parent = nullptr);

  SummarySection* summary() const { return summary_; }
  DiarizationSection* diarization() const { return diarization_; }
  QGroupBox* promptsSection() const { return prompts_; }
  PromptEditor* summaryPrompt() const { return summaryPrompt_; }
  PromptEditor* speakerIdPrompt() const { return speakerIdPrompt_; }
  PromptEditor* categoryPrompt() const { return categoryPrompt_; }
  QList<PromptEditor*> promptEditors() const { return {summaryPrompt_, speakerIdPrompt_, categoryPrompt_}; }

 private:
  void showPrompts();

  SettingsModel& model_;
  SummarySection* summary_;
  DiarizationSection* diarization_;
  QGroupBox* prompts_ = nullptr;
  PromptEditor* summaryPrompt_;
  PromptEditor* speakerIdPrompt_;
  PromptEditor* categoryPrompt_;
};

}  // namespace minutari::app
