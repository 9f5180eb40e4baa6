// File names kept as the file system's bytes: a name under a folder named in Latin-1 still reaches its file,
// which a QString of it would not.
#include "app/support/FilePath.h"
#include "tests/app/testing/Latin1Folder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

TEST(FilePath, ANameThatIsNotUtf8IsWrittenReadFoundAndRemovedByItsBytes) {
  QTemporaryDir dir;
  const test::Latin1Folder latin1(dir.path());
  const FilePath& folder = latin1.path();
  // What Qt makes of the folder's name is another name: the byte is lost.
  EXPECT_FALSE(FilePath(folder.shown()).exists());

  const FilePath track = latin1.file("m\xe9.wav");
  EXPECT_FALSE(track.exists());
  {
    QFile out;
    ASSERT_TRUE(track.open(out, QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write("RIFF"), 4);
  }
  EXPECT_TRUE(track.exists());
  EXPECT_TRUE(track.isFile());
  EXPECT_TRUE(folder.exists());
  EXPECT_FALSE(folder.isFile());
  QFile in;
  ASSERT_TRUE(track.open(in, QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), QByteArray("RIFF"));

  EXPECT_EQ(track.parent(), folder);
  EXPECT_EQ(track.sibling(QStringLiteral("m.window.mp4")).bytes(), folder.bytes() + "/m.window.mp4");
  EXPECT_EQ(track.shownFileName(), QStringLiteral("m\uFFFD.wav"));
  EXPECT_EQ(track.shown(), QFile::decodeName(folder.bytes()) + QStringLiteral("/m\uFFFD.wav"));

  EXPECT_TRUE(track.remove());
  EXPECT_FALSE(track.exists());
  // Gone already counts as removed.
  EXPECT_TRUE(track.remove());
}

TEST(FilePath, AFileThatCannotBeOpenedIsNamedWithItsReason) {
  QTemporaryDir dir;
  const test::Latin1Folder latin1(dir.path());
  const FilePath missing = latin1.file("none/x.wav");
  QFile file;
  const auto opened = missing.open(file, QIODevice::ReadOnly);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), missing.shown() + QStringLiteral(": No such file or directory"));
  EXPECT_FALSE(file.isOpen());
}

TEST(FilePath, TheFolderOfANameAtTheTopIsTheRoot) {
  const struct {
    const char* name;
    const char* parent;
  } cases[] = {{"/a/b.opus", "/a"}, {"/b.opus", "/"}, {"b.opus", ""}, {"/", "/"}};
  for (const auto& [name, parent] : cases) EXPECT_EQ(FilePath(QByteArray(name)).parent().bytes(), parent) << name;
}

}  // namespace
}  // namespace minutari::app
