// The runtime's version is checked before anything of its interface table is called. This program stands in
// for a runtime of another release: it exports the runtime's entry point itself and counts what is asked of
// its table.
#include "core/engines/onnx_api.hpp"
#include "core/engines/onnx_environment.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace minutari::engines::onnx {
namespace {

int table_requests = 0;
const char* runtime_release = nullptr;

const Api* table(uint32_t) {
  ++table_requests;
  return nullptr;
}
const char* version() { return runtime_release; }

const ApiBase base{table, version};

}  // namespace
}  // namespace minutari::engines::onnx

extern "C" __attribute__((visibility("default"))) const minutari::engines::onnx::ApiBase* OrtGetApiBase() {
  return &minutari::engines::onnx::base;
}

namespace minutari::engines::onnx {
namespace {

class OnnxVersionCheck : public ::testing::Test {
 protected:
  // The stand-in says it is `release` and has not been asked for its table yet.
  static void stand_in_for(const char* release) {
    runtime_release = release;
    table_requests = 0;
  }
};

TEST_F(OnnxVersionCheck, ARuntimeOfAnotherReleaseIsRefusedBeforeItsTableIsAskedFor) {
  stand_in_for("1.99.0");
  void* program = dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(program, nullptr);
  const auto held = hold_environment(program);
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error().text(), "ONNX Runtime 1.99.0 is loaded, our interface table is proven on 1.28.2");
  EXPECT_EQ(table_requests, 0);
  EXPECT_EQ(runtime_api(), nullptr);
  EXPECT_STREQ(runtime_version(), "");
  dlclose(program);
}

TEST_F(OnnxVersionCheck, TheProvenReleaseIsAskedForItsTable) {
  stand_in_for(proven_runtime_version);
  void* program = dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(program, nullptr);
  const auto held = hold_environment(program);
  ASSERT_FALSE(held) << "this stand-in offers no table";
  EXPECT_EQ(held.error().text(), "ONNX Runtime offers no interface");
  EXPECT_EQ(table_requests, 1);
  dlclose(program);
}

}  // namespace
}  // namespace minutari::engines::onnx
