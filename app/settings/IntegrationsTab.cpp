#include "app/settings/IntegrationsTab.h"

#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWidgets.h"
#include "app/support/DesktopWording.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace minutari::app {

IntegrationsTab::IntegrationsTab(SettingsModel& model, int copiedMs, QWidget* parent)
    : QWidget(parent), model_(model), copiedMs_(copiedMs), state_(captionLabel({}, this, Tone::secondary, false)),
      add_(new QPushButton(QStringLiteral("Add to LM Studio"), this)),
      copy_(new QPushButton(QStringLiteral("Copy config for other apps"), this)), error_(captionLabel({}, this, Tone::red)),
      serverMissing_(captionLabel({}, this)) {
  auto* tab = new QVBoxLayout(this);
  auto* section = addSection(tab, QStringLiteral("Integrations"));
  auto* intro = new QVBoxLayout;
  intro->setSpacing(6);
  intro->addWidget(new QLabel(QStringLiteral("MCP server"), this));
  intro->addWidget(captionLabel(QStringLiteral("Lets AI apps (LM Studio, Claude Desktop, Claude Code) search your meeting "
                                               "transcripts and read summaries. Read-only: nothing can be changed or "
                                               "deleted through it."),
                                this));
  section->addLayout(intro);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(state_, 1);
  row->addWidget(add_);
  row->addStretch(0);
  row->addWidget(copy_);
  section->addLayout(row);
  section->addWidget(serverMissing_);
  section->addWidget(error_);
  tab->addStretch(1);

  connect(add_, &QPushButton::clicked, this, [this] {
    const auto error = model_.installMCPIntoLMStudio();
    error_->setText(error.value_or(QString()));
    showState();
  });
  connect(copy_, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(model_.mcp().configSnippet());
    copy_->setText(QStringLiteral("Copied!"));
    QTimer::singleShot(copiedMs_, this, [this] { copy_->setText(QStringLiteral("Copy config for other apps")); });
  });
  connect(&model_, &SettingsModel::integrationChanged, this, &IntegrationsTab::showState);
  showState();
}

void IntegrationsTab::showEvent(QShowEvent* event) {
  showState();
  QWidget::showEvent(event);
}

void IntegrationsTab::showState() {
  const McpRegistration& mcp = model_.mcp();
  const bool lmStudio = mcp.lmStudioInstalled();
  const bool installed = lmStudio && mcp.installedInLMStudio();
  const bool offerAdd = lmStudio && !installed;
  add_->setVisible(offerAdd);
  state_->setVisible(!offerAdd);
  if (installed) {
    state_->setText(QStringLiteral("\u2714 Installed in LM Studio"));
    setTone(state_, Tone::green);
  } else {
    state_->setText(desktopWording(QStringLiteral("LM Studio not detected on this Mac.")));
    setTone(state_, Tone::secondary);
  }
  // Both actions name the server; without it there, an assistant would fail to start it.
  serverMissing_->setVisible(!mcp.serverExists());
  serverMissing_->setText(
      QStringLiteral("The MCP server (%1) is missing from this installation, so assistants cannot start it.")
          .arg(mcp.serverPath()));
  error_->setVisible(!error_->text().isEmpty());
}

}  // namespace minutari::app
