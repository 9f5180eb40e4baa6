// The stand-in core provides every symbol of the interface, so the application links against it exactly
// as against libminutari_core.so.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(FakeCore, ExportsEveryInterfaceSymbol) {
  static const char* const symbols[] = {
#include "bridge/generated/symbols.inc"
  };
  for (const char* symbol : symbols) EXPECT_NE(dlsym(RTLD_DEFAULT, symbol), nullptr) << symbol;
}

}  // namespace
