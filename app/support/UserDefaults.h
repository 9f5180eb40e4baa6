#pragma once

#include <QObject>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace minutari::app {

// The user's small preferences ("windowCapture.rememberedTitles", ...), kept by QSettings in the
// application's configuration file. Tests make a throwaway instance over a file of their own.
class UserDefaults : public QObject {
  Q_OBJECT

 public:
  // Over the application's own settings file.
  UserDefaults();
  // Over the INI file at `path`.
  explicit UserDefaults(const QString& path);

  static UserDefaults& standard();

  QVariant value(const QString& key, const QVariant& fallback = {}) const;
  bool contains(const QString& key) const;
  void setValue(const QString& key, const QVariant& value);
  void remove(const QString& key);
  // Writes what changed to the file now rather than when the event loop next runs.
  void sync();

 Q_SIGNALS:
  void changed(const QString& key);

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace minutari::app
