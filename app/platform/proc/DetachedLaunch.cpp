#include "app/platform/proc/DetachedLaunch.h"

#include "app/support/Logging.h"

#include <QFile>

#include <spawn.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace minutari::app {

std::optional<pid_t> launchDetached(const QString& program, const QStringList& arguments) {
  std::vector<QByteArray> texts{QFile::encodeName(program)};
  for (const QString& argument : arguments) texts.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Its own session: the new instance outlives this one and is no part of its terminal's job control.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    qCWarning(lcApplication).noquote() << QStringLiteral("could not start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(failed)));
    return std::nullopt;
  }
  return pid;
}

}  // namespace minutari::app
