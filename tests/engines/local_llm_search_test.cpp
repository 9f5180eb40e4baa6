#include "core/engines/local_llm.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace minutari::engines::local_llm {
namespace {

namespace fs = std::filesystem;

// An installed layout: the program in app/bin, the library beside it, in app/ or in app/lib.
class LibrarySearch : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin());
    fs::create_directories(temp / "app" / "lib");
    fs::copy_file(std::string(MINUTARI_PROBE_DIR) + "/local_llm_search_probe", program());
  }

  fs::path bin() const { return temp / "app" / "bin"; }
  fs::path program() const { return bin() / "probe"; }
  void place(const fs::path& folder) const { fs::copy_file(MINUTARI_FAKE_LOCAL_LLM, folder / library_file_name); }

  // What the probe printed, with the variable set to `variable` or unset.
  std::string run(const std::optional<std::string>& variable = std::nullopt) const {
    auto output = test::run_process({program().string()}, {{path_variable, variable}});
    EXPECT_EQ(output.exit_code, 0) << output.err;
    if (!output.out.empty() && output.out.back() == '\n') output.out.pop_back();
    return output.out;
  }

  // Whether the probe loaded exactly `file`.
  bool loaded(const std::string& printed, const fs::path& file) const {
    return printed.starts_with("loaded ") && fs::equivalent(printed.substr(7), file);
  }

  test::TempDir temp;
};

TEST_F(LibrarySearch, CandidatesAreTakenInOrderBesideAboveThenLib) {
  place(temp / "app" / "lib");
  EXPECT_TRUE(loaded(run(), temp / "app" / "lib" / library_file_name));
  place(temp / "app");
  EXPECT_TRUE(loaded(run(), temp / "app" / library_file_name));
  place(bin());
  EXPECT_TRUE(loaded(run(), bin() / library_file_name));
}

TEST_F(LibrarySearch, VariableComesFirstAndIsIgnoredWhenItNamesNothingUsable) {
  place(bin());
  const fs::path elsewhere = temp / "elsewhere.so";
  fs::copy_file(MINUTARI_FAKE_LOCAL_LLM, elsewhere);
  EXPECT_TRUE(loaded(run(elsewhere.string()), elsewhere));
  EXPECT_TRUE(loaded(run((temp / "missing.so").string()), bin() / library_file_name));

  const fs::path not_utf8 = temp / "lib\xff.so";
  fs::copy_file(MINUTARI_FAKE_LOCAL_LLM, not_utf8);
  EXPECT_TRUE(loaded(run(not_utf8.string()), bin() / library_file_name));
}

TEST_F(LibrarySearch, FirstExistingCandidateIsTheOnlyOneTried) {
  const fs::path not_a_library = temp / "notes.txt";
  test::write_file(not_a_library, "plain text");
  place(bin());
  EXPECT_TRUE(run(not_a_library.string()).starts_with("error dlopen " + not_a_library.string() + ": "));

  test::write_file(temp / "app" / library_file_name, "plain text");
  fs::remove(bin() / library_file_name);
  place(temp / "app" / "lib");
  EXPECT_TRUE(run().starts_with("error dlopen " + (bin() / ".." / library_file_name).string() + ": "));
}

TEST_F(LibrarySearch, LibraryWithoutTheEntryPointsIsRefusedByTheFirstMissingName) {
  const std::string printed = run("/lib/x86_64-linux-gnu/libm.so.6");
  EXPECT_TRUE(printed.starts_with("error symbol local_llm_summarize_v2: ")) << printed;
}

TEST_F(LibrarySearch, NoLibraryAnywhereNamesTheProgramsFolder) {
  EXPECT_EQ(run(), "error local-llm shared library `libminutari_local_llm.so` not found (looked in "
                   "$MINUTARI_LOCAL_LLM_PATH and near " + bin().string() + ")");
}

}  // namespace
}  // namespace minutari::engines::local_llm
