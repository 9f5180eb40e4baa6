#include "app/support/DesktopWording.h"

#include <array>
#include <utility>

namespace minutari::app {

QString desktopWording(const QString& text) {
  // Longer phrases first, so "macOS Keychain" is not half-replaced by a shorter entry.
  static const std::array<std::pair<const char*, const char*>, 7> table{{
      {" with Metal", ""},
      {"this Mac", "this computer"},
      {"Macs", "machines"},
      {"macOS Keychain", "the system keyring"},
      {"your Keychain", "your keyring"},
      {"System Settings", "system settings"},
      {"\u2318", "Ctrl+"},
  }};
  QString result = text;
  for (const auto& [mac, desktop] : table) result.replace(QString::fromUtf8(mac), QString::fromUtf8(desktop));
  return result;
}

}  // namespace minutari::app
