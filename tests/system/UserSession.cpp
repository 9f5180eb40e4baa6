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

#include <filesystem>
#include <system_error>

namespace minutari::system_test {

namespace {

// The Latin-1 data home inside "<home>/data", as its bytes and as a shell makes it from ASCII alone (Qt hands a
// program's environment over as UTF-8, which cannot hold the byte).
constexpr char latin1DataHome[] = "donn\xe9" "es";
constexpr char latin1DataHomeInShell[] = "$(printf 'donn\\351es')";

}  // namespace

UserSession::UserSession(const std::vector<std::string>& devices) : UserSession(devices, DataHome::utf8) {}

UserSession::UserSession(const std::string& microphone, DataHome dataHome)
    : UserSession(std::vector<std::string>{microphone}, dataHome) {}

UserSession::UserSession(const std::vector<std::string>& devices, DataHome dataHome) : dataHome_(dataHome) {
  for (const char* folder : {"data", "config", "cache"}) QDir(home_.path()).mkpath(QString::fromLatin1(folder));
  if (dataHome_ == DataHome::latin1) {
    const std::filesystem::path data = QFile::encodeName(home_.filePath(QStringLiteral("data"))).toStdString();
    std::filesystem::create_directories(data / latin1DataHome / "Minutari");
    std::filesystem::create_directory_symlink(std::filesystem::path(latin1DataHome) / "Minutari", data / "Minutari");
  }
  std::vector<std::string> modules{"module-null-sink sink_name=speakers sink_properties=device.class=sound"};
  modules.insert(modules.end(), devices.begin(), devices.end());
  audio_ = std::make_unique<test::PrivatePulseServer>(modules);
}

UserSession::~UserSession() {
  // A QTemporaryDir cannot remove a name Qt cannot spell.
  std::error_code ignored;
  if (dataHome_ == DataHome::latin1)
    std::filesystem::remove_all(QFile::encodeName(home_.filePath(QStringLiteral("data"))).toStdString() + '/' + latin1DataHome, ignored);
}

QByteArray UserSession::libraryBytes() const {
  const QByteArray data = QFile::encodeName(home_.filePath(QStringLiteral("data")));
  return dataHome_ == DataHome::latin1 ? data + '/' + latin1DataHome + "/Minutari" : data + "/Minutari";
}

QString UserSession::storedFile(const QString& meeting, const QString& column) const {
  const QList<QByteArray> stored =
      queryBytes(databasePath(), QStringLiteral("SELECT %1 FROM meetings WHERE id = '%2'").arg(column, meeting));
  if (stored.isEmpty()) return QString();
  QByteArray path = stored.front();
  if (path.startsWith(libraryBytes() + '/')) path.replace(0, libraryBytes().size(), QFile::encodeName(libraryDir()));
  return QFile::decodeName(path);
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
  if (session.dataHome() == UserSession::DataHome::latin1) {
    process_.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("XDG_DATA_HOME=\"$XDG_DATA_HOME/%1\" exec \"$0\"").arg(QLatin1StringView(latin1DataHomeInShell)),
                    QStringLiteral(MINUTARI_APP)});
  } else {
    process_.start(QStringLiteral(MINUTARI_APP), QStringList());
  }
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
        return !meeting.isEmpty() && wavSeconds(user.storedFile(meeting, QStringLiteral("mic_path"))) >= seconds;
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
