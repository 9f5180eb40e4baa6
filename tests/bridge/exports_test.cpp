// The shared library front ends link: it exports the interface's symbols, all of them and nothing else.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace minutari::test {
namespace {

const std::set<std::string>& interface_symbols() {
  static const std::set<std::string> symbols = {
#include "symbols.inc"
  };
  return symbols;
}

TEST(SharedLibrary, EveryInterfaceSymbolResolvesThroughDlsym) {
  void* library = dlopen(MINUTARI_CORE_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const auto& symbol : interface_symbols()) EXPECT_NE(dlsym(library, symbol.c_str()), nullptr) << symbol;

  using Ping = void* (*)();
  using Free = void (*)(void*);
  using Length = std::size_t (*)(const void*);
  auto ping = reinterpret_cast<Ping>(dlsym(library, "core_ping"));
  auto length = reinterpret_cast<Length>(dlsym(library, "CoreString_len"));
  auto release = reinterpret_cast<Free>(dlsym(library, "CoreString_free"));
  void* pong = ping();
  EXPECT_EQ(length(pong), 4U);
  release(pong);
  dlclose(library);
}

TEST(SharedLibrary, ExportsNoOtherSymbol) {
  const std::string command = std::string("nm -D --defined-only ") + MINUTARI_CORE_SHARED_LIBRARY;
  std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(output);
  std::set<std::string> exported;
  std::array<char, 512> line{};
  while (fgets(line.data(), line.size(), output.get()) != nullptr) {
    std::istringstream fields(line.data());
    std::string address, kind, name;
    fields >> address >> kind >> name;
    if (!name.empty()) exported.insert(name);
  }
  EXPECT_EQ(exported, interface_symbols());
}

}  // namespace
}  // namespace minutari::test
