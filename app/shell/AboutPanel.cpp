#include "app/shell/AboutPanel.h"

#include "app/shell/ApplicationIcon.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace minutari::app {

AboutInfo AboutInfo::of(const QString& version, const QString& build) {
  return {QStringLiteral("Minutari"), version.isEmpty() ? QStringLiteral("0.0.0") : version,
          QStringLiteral("build ") + (build.isEmpty() ? QStringLiteral("0") : build),
          QStringLiteral("Record what you want. Keep what you record.\n"
                         "No account, no gatekeepers — your computer, your meetings, your rules.")};
}

AboutInfo AboutInfo::ofThisBuild() { return of(QStringLiteral(MINUTARI_APP_VERSION), QStringLiteral(MINUTARI_APP_BUILD)); }

AboutPanel::AboutPanel(const AboutInfo& info, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About ") + info.name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(applicationIcon().pixmap(64, 64));
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  auto* name = new QLabel(info.name, this);
  QFont bold = name->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  name->setFont(bold);
  layout->addWidget(name, 0, Qt::AlignHCenter);
  version_ = new QLabel(QStringLiteral("Version %1 (%2)").arg(info.version, info.build), this);
  layout->addWidget(version_, 0, Qt::AlignHCenter);
  credits_ = new QLabel(info.credits, this);
  credits_->setTextFormat(Qt::PlainText);
  credits_->setAlignment(Qt::AlignHCenter);
  QFont small = credits_->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  credits_->setFont(small);
  layout->addWidget(credits_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
}

void AboutPanel::showShared() {
  static QPointer<AboutPanel> panel;
  if (!panel) {
    panel = new AboutPanel(AboutInfo::ofThisBuild());
    panel->setAttribute(Qt::WA_DeleteOnClose);
  }
  panel->show();
  panel->raise();
  panel->activateWindow();
}

}  // namespace minutari::app
