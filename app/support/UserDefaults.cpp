#include "app/support/UserDefaults.h"

namespace minutari::app {

UserDefaults::UserDefaults() : settings_(std::make_unique<QSettings>()) {}

UserDefaults::UserDefaults(const QString& path) : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults;
  return defaults;
}

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) const {
  return settings_->value(key, fallback);
}

bool UserDefaults::contains(const QString& key) const { return settings_->contains(key); }

void UserDefaults::setValue(const QString& key, const QVariant& value) {
  if (settings_->contains(key) && settings_->value(key) == value) return;
  settings_->setValue(key, value);
  Q_EMIT changed(key);
}

void UserDefaults::remove(const QString& key) {
  if (!settings_->contains(key)) return;
  settings_->remove(key);
  Q_EMIT changed(key);
}

void UserDefaults::sync() { settings_->sync(); }

}  // namespace minutari::app
