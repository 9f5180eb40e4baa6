// Reads one provider's key through the application's key store and prints what the store answered:
//   app_keyring_probe PROVIDER   ->   "present VALUE", "absent" or "unavailable"
// The keyring tests run it with a session bus of their choosing, which one process cannot change.
#include "app/platform/secrets/KeychainStore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) return 2;
  minutari::app::KeychainStore store;
  const auto key = store.get(QString::fromLocal8Bit(argv[1]));
  QTextStream out(stdout);
  switch (key.state) {
    case minutari::app::StoredKey::State::present:
      out << "present " << key.value << Qt::endl;
      break;
    case minutari::app::StoredKey::State::absent:
      out << "absent" << Qt::endl;
      break;
    case minutari::app::StoredKey::State::unavailable:
      out << "unavailable" << Qt::endl;
      break;
  }
  return 0;
}
