// minutari-mcp copied out of the build tree as an install lays it out: it loads the core's library that lies
// with it, so that it still runs once the build tree is gone.
#include "tests/mcp/mcp_fixture.hpp"

#include <filesystem>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

TEST_F(McpServer, AnInstalledCopyLoadsTheCoreLibraryInstalledWithIt) {
  add_meeting("11111111-0000-4000-8000-000000000001", "Installed", 0);
  const fs::path core_library(MINUTARI_CORE_SHARED_LIBRARY);
  for (const char* library_folder : {".", "lib"}) {
    TempDir install;
    fs::create_directories(install / library_folder);
    fs::copy_file(server(), install / "minutari-mcp");
    fs::copy_file(core_library, install / library_folder / core_library.filename());
    const ScopedEnv trace("LD_DEBUG", "libs");
    McpSession session((install / "minutari-mcp").string());
    session.initialize();
    EXPECT_EQ(structured(session.call("list_meetings")).at("total"), 1);
    EXPECT_EQ(session.finish(), 0);
    const fs::path loaded = (install / library_folder / core_library.filename()).lexically_normal();
    EXPECT_NE(session.errors().find("calling init: " + loaded.string()), std::string::npos)
        << library_folder << ": " << session.errors().substr(0, 3000);
  }
}

}  // namespace
}  // namespace minutari::test
