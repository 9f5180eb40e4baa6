// Seeds the demo library in the library folder that XDG_DATA_HOME names and prints its database's path, for
// the end-to-end test of minutari-mcp with the official SDK's client.
#include "core/demo/demo.hpp"

#include <cstdio>

int main() {
  if (auto seeded = minutari::demo::enable_demo_mode(); !seeded) {
    std::fprintf(stderr, "demo library: %s\n", seeded.error().text().c_str());
    return 1;
  }
  const auto database = minutari::demo::database_path();
  if (!database) return 1;
  std::printf("%s\n", database->c_str());
  return 0;
}
