#include "app/system_audio/WavWriter.h"
#include "tests/app/testing/AudioFixtures.h"
#include "tests/app/testing/Latin1Folder.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/mount_required.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace minutari::app {
namespace {

TEST(WavWriter, ConvertsFloatToClampedRoundedInt16) {
  struct Case {
    float in;
    int16_t out;
  };
  const Case cases[] = {{0.0F, 0},          {1.0F, 32767},   {-1.0F, -32767}, {1.5F, 32767},
                        {-7.0F, -32767},    {0.5F, 16384},   {-0.5F, -16384}, {1.0F / 32767.0F * 0.49F, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& [in, out] : cases) EXPECT_EQ(WavWriter::toInt16(in), out) << in;
}

TEST(WavWriter, WritesACanonicalHeaderWhoseSizesMatchTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("import.wav"));
  {
    auto writer = WavWriter::create(path, 48000, 1);
    ASSERT_TRUE(writer);
    const std::vector<int16_t> samples{1, -2, 300, -32768};
    ASSERT_TRUE((*writer)->writeInt16(samples));
    ASSERT_TRUE((*writer)->writeFloat(std::vector<float>{0.25F}));
    EXPECT_EQ((*writer)->framesWritten(), 5U);
  }
  const auto header = test::readWavHeader(path);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->format, 1);
  EXPECT_EQ(header->channels, 1);
  EXPECT_EQ(header->sampleRate, 48000U);
  EXPECT_EQ(header->bitsPerSample, 16);
  EXPECT_EQ(header->dataSize, 10U);
  EXPECT_EQ(header->fileSize, 54);
  EXPECT_EQ(int64_t{header->riffSize} + 8, header->fileSize);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_EQ(qFromLittleEndian<int16_t>(bytes.constData() + 48), 300);
  EXPECT_EQ(qFromLittleEndian<int16_t>(bytes.constData() + 52), 8192);
}

// A disk that fills takes part of a buffer and refuses the rest: the failure gives the system's reason.
TEST(WavWriter, AFullDiskIsReportedWithTheSystemsReason) {
  QTemporaryDir dir;
  test::SmallDisk disk(dir.path().toStdString(), 64 * 1024);
  MINUTARI_REQUIRE_MOUNT(disk);
  const QString path = dir.filePath(QStringLiteral("full.wav"));
  auto writer = WavWriter::create(path, 48000, 2);
  ASSERT_TRUE(writer);
  const std::vector<int16_t> second(2 * 48000);
  const auto written = (*writer)->writeInt16(second);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), QStringLiteral("write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(ENOSPC))));
}

// The system track of a library under a folder named in Latin-1.
TEST(WavWriter, WritesUnderAFolderNamedInLatin1) {
  QTemporaryDir dir;
  const test::Latin1Folder folder(dir.path());
  const FilePath path = folder.file("m.sys.wav");
  {
    auto writer = WavWriter::create(path, 48000, 2);
    ASSERT_TRUE(writer) << writer.error().toStdString();
    ASSERT_TRUE((*writer)->writeInt16(std::vector<int16_t>{1, 2}));
  }
  QFile file;
  ASSERT_TRUE(path.open(file, QIODevice::ReadOnly));
  EXPECT_EQ(file.size(), WavWriter::headerBytes + 4);
}

TEST(WavWriter, AnUnwritablePathNamesTheFileAndTheReason) {
  auto writer = WavWriter::create(QStringLiteral("/no/such/folder/x.wav"), 48000, 2);
  ASSERT_FALSE(writer);
  EXPECT_TRUE(writer.error().contains(QStringLiteral("/no/such/folder/x.wav")));
}

}  // namespace
}  // namespace minutari::app
