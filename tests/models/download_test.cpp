#include "core/models/download.hpp"

#include "core/log.hpp"
#include "core/models/hash_record.hpp"

#include "tests/support/model_host.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/threads.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace minutari::models {
namespace {

namespace fs = std::filesystem;
using test::ModelHost;
using test::ServedFile;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Le;
using ::testing::StartsWith;

// Peak resident memory of this process in bytes.
uint64_t peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

class ModelDownload : public ::testing::Test {
 protected:
  struct Outcome {
    Status status;
    std::vector<float> progress;
  };

  Outcome fetch(const fs::path& destination, const std::string& path, uint64_t floor) {
    Outcome outcome;
    outcome.status = ensure(destination, host.base_url() + path, floor,
                            [&](float fraction) { outcome.progress.push_back(fraction); });
    return outcome;
  }

  ModelHost host;
  test::TempDir models;
  fs::path destination = models / "model.bin";
  fs::path temporary = models / "model.partial";
};

TEST_F(ModelDownload, TemporaryFileReplacesTheExtension) {
  EXPECT_EQ(temporary_path_for("/m/ggml-large-v3-turbo-q5_0.bin"), fs::path("/m/ggml-large-v3-turbo-q5_0.partial"));
  EXPECT_EQ(temporary_path_for("/m/turbo-encoder.int8.onnx"), fs::path("/m/turbo-encoder.int8.partial"));
  EXPECT_EQ(temporary_path_for("/m/tokens"), fs::path("/m/tokens.partial"));
}

TEST_F(ModelDownload, FileAtOrAboveItsFloorIsNotFetchedAgain) {
  for (const uint64_t size : {1000u, 1001u}) {
    test::write_file(destination, std::string(size, 'm'));
    const auto outcome = fetch(destination, "/model.bin", 1000);
    ASSERT_TRUE(outcome.status) << outcome.status.error().text();
    EXPECT_EQ(outcome.progress, std::vector<float>{1.0F});
    EXPECT_EQ(fs::file_size(destination), size);
  }
  EXPECT_EQ(host.requests("/model.bin"), 0);
}

TEST_F(ModelDownload, FileUnderItsFloorIsReplacedAndLeftoverTemporaryTruncated) {
  test::write_file(destination, std::string(999, 'm'));
  test::write_file(temporary, std::string(5000, 't'));
  host.serve("/model.bin", {.size = 1500});

  const auto outcome = fetch(destination, "/model.bin", 1000);

  ASSERT_TRUE(outcome.status) << outcome.status.error().text();
  EXPECT_TRUE(test::holds_model_body(destination, 1500));
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(host.requests("/model.bin"), 1);
  EXPECT_EQ(outcome.progress.back(), 1.0F);
}

TEST_F(ModelDownload, ProgressCountsAgainstTheAnnouncedLengthElseAgainstTheFloor) {
  constexpr uint64_t size = 600'000, floor = 100'000;
  host.serve("/sized", {.size = size});
  host.serve("/unsized", {.size = size, .announce_length = false});

  const auto sized = fetch(models / "sized.bin", "/sized", floor);
  ASSERT_TRUE(sized.status) << sized.status.error().text();
  ASSERT_GE(sized.progress.size(), 3u);
  EXPECT_TRUE(std::ranges::is_sorted(sized.progress));
  EXPECT_LT(sized.progress[sized.progress.size() - 3], 1.0F);

  const auto unsized = fetch(models / "unsized.bin", "/unsized", floor);
  ASSERT_TRUE(unsized.status) << unsized.status.error().text();
  EXPECT_THAT(unsized.progress, Each(Le(1.0F)));
  // Past the floor every chunk reports 1.0; only the floor and the received bytes decide.
  EXPECT_GT(std::ranges::count(unsized.progress, 1.0F), 3);
  EXPECT_TRUE(test::holds_model_body(models / "unsized.bin", size));
}

TEST_F(ModelDownload, BodyShorterThanItsAnnouncedLengthFailsAndRemovesTheTemporaryFile) {
  host.serve("/model.bin", {.size = 200'000, .cut_at = 120'000});
  const auto outcome = fetch(destination, "/model.bin", 1000);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.error().text(), "downloaded 120000 bytes but Content-Length was 200000");
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_FALSE(fs::exists(destination));
}

TEST_F(ModelDownload, BodyCutShortWithoutLengthIsAReadError) {
  host.serve("/model.bin", {.size = 200'000, .announce_length = false, .cut_at = 120'000});
  const auto outcome = fetch(destination, "/model.bin", 1000);
  ASSERT_FALSE(outcome.status);
  EXPECT_THAT(outcome.status.error().text(), StartsWith("read body chunk: "));
  EXPECT_FALSE(fs::exists(destination));
}

TEST_F(ModelDownload, CompleteBodyUnderTheFloorIsRefused) {
  host.serve("/model.bin", {.size = 500});
  const auto outcome = fetch(destination, "/model.bin", 1000);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.error().text(), "downloaded 500 bytes — below the 1000 byte sanity floor");
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_FALSE(fs::exists(destination));
}

TEST_F(ModelDownload, ErrorStatusIsRefusedBeforeAnyFileIsCreated) {
  const auto outcome = fetch(destination, "/missing.bin", 1000);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.error().text(), "model HTTP status: 404 Not Found");
  EXPECT_FALSE(fs::exists(temporary));

  host.serve("/broken.bin", {.size = 2000, .status = 503});
  EXPECT_EQ(fetch(destination, "/broken.bin", 1000).status.error().text(),
            "model HTTP status: 503 Service Unavailable");
}

TEST_F(ModelDownload, RedirectIsFollowed) {
  host.serve("/moved.bin", {.redirect_to = "/real.bin"});
  host.serve("/real.bin", {.size = 3000});
  const auto outcome = fetch(destination, "/moved.bin", 1000);
  ASSERT_TRUE(outcome.status) << outcome.status.error().text();
  EXPECT_TRUE(test::holds_model_body(destination, 3000));
}

TEST_F(ModelDownload, RefusedConnectionIsAnHttpGetError) {
  std::string closed_address;
  {
    ModelHost gone;
    closed_address = gone.base_url() + "/model.bin";
  }
  const auto status = ensure(destination, closed_address, 1000, [](float) {});
  ASSERT_FALSE(status);
  EXPECT_THAT(status.error().text(), StartsWith("model HTTP GET: Couldn't connect to server"));
}

TEST_F(ModelDownload, UnwritableFolderIsACreateError) {
  host.serve("/model.bin", {.size = 2000});
  // A folder that is a plain file, and a folder already standing where the temporary file goes.
  test::write_file(models / "plain");
  fs::create_directory(temporary);
  const struct {
    fs::path destination;
    std::string cause;
  } cases[] = {{models / "plain" / "model.bin", "Not a directory"}, {destination, "Is a directory"}};
  for (const auto& c : cases) {
    const auto outcome = fetch(c.destination, "/model.bin", 1000);
    ASSERT_FALSE(outcome.status) << c.destination;
    EXPECT_EQ(outcome.status.error().text(), "create " + temporary_path_for(c.destination).string() + ": " + c.cause);
  }
}

TEST_F(ModelDownload, FailedRenameKeepsWhateverStandsAtTheDestination) {
  host.serve("/model.bin", {.size = 2000});
  fs::create_directories(destination / "inside");
  const auto outcome = fetch(destination, "/model.bin", 1000);
  ASSERT_FALSE(outcome.status);
  EXPECT_THAT(outcome.status.error().text(),
              StartsWith("rename " + temporary.string() + " → " + destination.string() + ": "));
  EXPECT_TRUE(fs::is_directory(destination / "inside"));
}

TEST_F(ModelDownload, LargeBodyIsStreamedToDiskWithoutHoldingIt) {
  constexpr uint64_t size = 500'000'000;
  host.serve("/large.bin", {.size = size});
  const uint64_t peak_before = peak_resident_bytes();

  const auto status = ensure(destination, host.base_url() + "/large.bin", size, [](float) {});

  ASSERT_TRUE(status) << status.error().text();
  EXPECT_EQ(fs::file_size(destination), size);
  EXPECT_LT(peak_resident_bytes() - peak_before, 32u << 20);
}

TEST_F(ModelDownload, ConcurrentCallsForOneFileFetchItOnce) {
  host.serve("/model.bin", {.size = 300'000});
  host.hold();
  Status first, second;
  std::vector<float> second_progress;
  std::thread a([&] { first = ensure(destination, host.base_url() + "/model.bin", 1000, [](float) {}); });
  EXPECT_TRUE(test::wait_until([&] { return host.requests("/model.bin") == 1; }));
  std::atomic<pid_t> second_thread{0};
  std::thread b([&] {
    second_thread = test::current_thread_id();
    second = ensure(destination, host.base_url() + "/model.bin", 1000,
                    [&](float fraction) { second_progress.push_back(fraction); });
  });
  // The second call waits for the first, rather than send a request of its own.
  EXPECT_TRUE(test::wait_until([&] { return second_thread != 0 && test::thread_sleeps(second_thread); }));
  host.release();
  a.join();
  b.join();

  ASSERT_TRUE(first) << first.error().text();
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_EQ(host.requests("/model.bin"), 1);
  EXPECT_EQ(second_progress, std::vector<float>{1.0F});
  EXPECT_TRUE(test::holds_model_body(destination, 300'000));
}

TEST_F(ModelDownload, FilesSharingATemporaryFileAreFetchedOneAfterTheOther) {
  // "encoder.onnx" and "encoder.weights" both download through "encoder.partial".
  host.serve("/encoder.onnx", {.size = 200'000});
  host.serve("/encoder.weights", {.size = 300'000});
  host.hold();
  Status graph, weights;
  std::thread a(
      [&] { graph = ensure(models / "encoder.onnx", host.base_url() + "/encoder.onnx", 1000, [](float) {}); });
  EXPECT_TRUE(test::wait_until([&] { return host.requests("/encoder.onnx") == 1; }));
  std::atomic<pid_t> weights_thread{0};
  std::thread b([&] {
    weights_thread = test::current_thread_id();
    weights = ensure(models / "encoder.weights", host.base_url() + "/encoder.weights", 1000, [](float) {});
  });
  EXPECT_TRUE(test::wait_until([&] { return weights_thread != 0 && test::thread_sleeps(weights_thread); }));
  EXPECT_EQ(host.requests("/encoder.weights"), 0);
  host.release();
  a.join();
  b.join();

  ASSERT_TRUE(graph) << graph.error().text();
  ASSERT_TRUE(weights) << weights.error().text();
  EXPECT_TRUE(test::holds_model_body(models / "encoder.onnx", 200'000));
  EXPECT_TRUE(test::holds_model_body(models / "encoder.weights", 300'000));
}

}  // namespace
}  // namespace minutari::models

namespace minutari::models {
namespace {

// Every way a digest can vouch for a download, or none can, against bodies of the right length and wrong content.
class ModelDigest : public ModelDownload {
 protected:
  static constexpr uint64_t size = 200'000;

  Status ensure_with(const std::string& path, std::string_view catalogue_sha256 = {}) {
    return ensure(destination, host.base_url() + path, 1000, [](float) {}, catalogue_sha256);
  }
  std::string record() {
    std::ifstream in(hash_record_path(destination));
    std::string digest;
    in >> digest;
    return digest;
  }

  const std::string good = test::served_sha256({.size = size});
  const std::string wrong = std::string(64, 'a');
};

TEST_F(ModelDigest, ACorruptDownloadIsRefusedDeletedAndFetchedOnceMore) {
  log::init_logging();
  ModelHost storage;
  storage.serve("/blob", {.size = size, .linked_etag = wrong});
  struct Case {
    std::string what;
    ServedFile resolve;
    ServedFile body;
    std::string catalogue;
    int bodies_sent;
    // How the log tells the refusal; "" when the download succeeds.
    std::string logged_refusal;
    bool holds_good_body = true;
  };
  const Case cases[] = {
      {"the hub's digest on its redirect, one damaged transfer", {.redirect_to = "/cdn", .linked_etag = good},
       {.size = size, .corrupted_bodies = 1}, "", 2, ""},
      {"the hub's digest, every transfer damaged", {.redirect_to = "/cdn", .linked_etag = good},
       {.size = size, .corrupted_bodies = 2}, "", 2,
       ", but the host announced " + good},
      {"the catalogue's digest, one damaged transfer", {.redirect_to = "/cdn"}, {.size = size, .corrupted_bodies = 1},
       good, 2, ""},
      {"the catalogue's digest, every transfer damaged", {.redirect_to = "/cdn"},
       {.size = size, .corrupted_bodies = 2}, good, 2, ", but the catalogue gives " + good},
      {"the host's word over the catalogue's", {.redirect_to = "/cdn", .linked_etag = good}, {.size = size}, wrong, 1,
       ""},
      {"a digest from another host is not the host's word", {.redirect_to = storage.base_url() + "/blob"}, {}, "", 0,
       ""},
      {"no digest at all: the size floor alone", {.redirect_to = "/cdn"}, {.size = size, .corrupted_bodies = 1}, "",
       1, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(destination);
    fs::remove(hash_record_path(destination));
    const std::string resolve = "/resolve/" + std::to_string(&c - cases);
    host.serve(resolve, c.resolve);
    host.serve("/cdn", c.body);
    const int cdn_before = host.requests("/cdn");

    ::testing::internal::CaptureStdout();
    const auto status = ensure_with(resolve, c.catalogue);
    const std::string lines = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(host.requests("/cdn") - cdn_before, c.bodies_sent);
    EXPECT_FALSE(fs::exists(temporary));
    if (!c.logged_refusal.empty()) {
      ASSERT_FALSE(status);
      // The user reads what happened and what is left to do; the two digests are the log's alone.
      EXPECT_EQ(status.error().text(), damaged_download);
      EXPECT_THAT(lines, HasSubstr(c.logged_refusal));
      EXPECT_FALSE(fs::exists(destination));
      continue;
    }
    ASSERT_TRUE(status) << status.error().text();
    EXPECT_EQ(test::holds_model_body(destination, size), c.holds_good_body);
    EXPECT_EQ(record(), c.holds_good_body ? good : test::served_sha256({.size = size, .source = destination}));
  }
}

TEST_F(ModelDigest, EachDownloadLogsWhichCheckItMade) {
  log::init_logging();
  const struct {
    ServedFile served;
    std::string catalogue;
    std::string line;
  } cases[] = {
      {{.size = size, .linked_etag = good}, wrong, " against the SHA-256 the host announced"},
      {{.size = size}, good, " against the SHA-256 the catalogue gives"},
      {{.size = size}, "", " only against its size floor: no SHA-256 is known for it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(destination);
    host.serve("/model.bin", c.served);
    ::testing::internal::CaptureStdout();
    const auto status = ensure_with("/model.bin", c.catalogue);
    const std::string lines = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(status) << status.error().text();
    EXPECT_THAT(lines, ::testing::HasSubstr("checked " + destination.string() + c.line));
  }
}

TEST_F(ModelDigest, AFileChangedSinceItsDigestWasRecordedIsCheckedAgainBeforeUse) {
  host.serve("/model.bin", {.size = size, .linked_etag = good});
  ASSERT_TRUE(ensure_with("/model.bin"));
  ASSERT_EQ(record(), good);

  // Touched, same bytes: hashed again, kept, and recorded with its new time.
  fs::last_write_time(destination, fs::last_write_time(destination) - std::chrono::hours(1));
  ASSERT_TRUE(ensure_with("/model.bin"));
  EXPECT_EQ(host.requests("/model.bin"), 1);

  // One byte changed in place, same length: deleted and fetched again.
  {
    std::fstream file(destination, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(10);
    file.put('!');
  }
  ASSERT_TRUE(ensure_with("/model.bin"));
  EXPECT_EQ(host.requests("/model.bin"), 2);
  EXPECT_TRUE(test::holds_model_body(destination, size));

  // A file from before digests were recorded is checked against the catalogue's, when it has one.
  fs::remove(hash_record_path(destination));
  ASSERT_TRUE(ensure_with("/model.bin", good));
  EXPECT_EQ(host.requests("/model.bin"), 2);
  EXPECT_EQ(record(), good);
  fs::remove(hash_record_path(destination));
  ASSERT_TRUE(ensure_with("/model.bin", wrong));
  EXPECT_EQ(host.requests("/model.bin"), 3);
}

}  // namespace
}  // namespace minutari::models
