#include "tests/system/UserSession.h"

#include "tests/app/testing/UserHome.h"
#include "tests/app/testing/Wait.h"
#include "tests/system/LibraryFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

#include <signal.h>

namespace minutari::system_test {

UserSession::UserSession(const std::string& microphone) {
  for (const char* folder : {"data", "config", "cache"}) QDir(home_.path()).mkpath(QString::fromLatin1(folder));
  audio_ = std::make_unique<test::PrivatePulseServer>(
      std::vector<std::string>{"module-null-sink sink_name=speakers sink_properties=device.class=sound", microphone});
}

QString UserSession::libraryDir() const { return home_.filePath(QStringLiteral("data/Minutari")); }
QString UserSession::databasePath() const { return libraryDir() + QStringLiteral("/db.sqlite"); }
QString UserSession::audioDir() const { return libraryDir() + QStringLiteral("/audio"); }

QProcessEnvironment UserSession::environment(const QStringList& extra) const {
  auto environment = minutari::test::environmentInHome(home_.path());
  for (const QString& entry : extra) {
    const auto equals = entry.indexOf(QLatin1Char('='));
    environment.insert(equals < 0 ? entry : entry.left(equals), equals < 0 ? QString() : entry.mid(equals + 1));
  }
  // Qt shows an application on the accessibility bus only once a screen reader asks for it; these tests
  // are the screen reader.
  environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  return environment;
}

MinutariRun::MinutariRun(const UserSession& session, const QStringList& extra) {
  static int runs = 0;
  logPath_ = QDir(session.home()).filePath(QStringLiteral("minutari-%1.log").arg(++runs));
  process_.setProcessEnvironment(session.environment(extra));
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.setStandardOutputFile(logPath_);
  process_.start(QStringLiteral(MINUTARI_APP), QStringList());
  process_.waitForStarted();
}

MinutariRun::~MinutariRun() {
  if (running()) kill();
}

bool MinutariRun::waitForExit(int ms) {
  return QTest::qWaitFor([&] { return !running(); }, ms);
}

void MinutariRun::kill() {
  process_.kill();
  process_.waitForFinished(10000);
}

void MinutariRun::signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }

QString MinutariRun::log() const {
  QFile file(logPath_);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool waitUntil(const std::function<bool()>& condition, int limitMs) {
  // A few looks a second: the conditions read the application's database and files while it writes them.
  return test::waitFor(condition, limitMs, std::chrono::milliseconds(250));
}

QString meetingRecordingFor(const UserSession& user, double seconds) {
  QString meeting;
  const bool found = waitUntil(
      [&] {
        meeting = queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'")).value_or(QString());
        return !meeting.isEmpty() && wavSeconds(meetingField(user.databasePath(), meeting, QStringLiteral("mic_path"))) >= seconds;
      },
      60'000);
  return found ? meeting : QString();
}

bool writeSettings(const UserSession& user, const QJsonObject& settings) {
  QFile file(user.libraryDir() + QStringLiteral("/settings.json"));
  const QByteArray json = QJsonDocument(settings).toJson();
  return QDir().mkpath(user.libraryDir()) && file.open(QIODevice::WriteOnly) && file.write(json) == json.size();
}

bool writeUserDefaults(const UserSession& user, const QVariantMap& defaults) {
  QSettings file(QDir(user.home()).filePath(QStringLiteral("config/Minutari/Minutari.conf")), QSettings::IniFormat);
  for (auto entry = defaults.cbegin(); entry != defaults.cend(); ++entry) file.setValue(entry.key(), entry.value());
  file.sync();
  return file.status() == QSettings::NoError;
}

}  // namespace minutari::system_test
