/*
 * Tests how game-style paths are turned into names on disk: backslashes become slashes, and each
 * existing part is matched to its directory entry regardless of ASCII case. GBK-encoded names are
 * converted so they match UTF-8 names on disk, and absolute paths keep their root. Files are made
 * in a temporary directory and the tests change into it, so relative names resolve against it.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "support/temp_dir.h"

namespace nivar::platform {
namespace {

using nivar::testing::ScopedChdir;
using nivar::testing::TempDir;
using nivar::testing::WriteFile;

TEST(ResolvePath, MatchesEachPartWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir / "Wave/Voice/A01.ogg", "x");
  WriteFile(dir / "CG/bg.BMP", "x");
  ScopedChdir cd(dir.path());
  struct Case {
    const char* game;
    const char* disk;
  } cases[] = {
      {"WAVE\\voice\\a01.OGG", "Wave/Voice/A01.ogg"},
      {"wave/VOICE/A01.ogg", "Wave/Voice/A01.ogg"},
      {"cg\\BG.bmp", "CG/bg.BMP"},
      {"CG\\", "CG/"},
      // Missing parts stay as written, so the path serves for creating the file.
      {"Wave\\New\\x.txt", "Wave/New/x.txt"},
      {"nothing.txt", "nothing.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.game), c.disk) << c.game;
}

TEST(ResolvePath, ConvertsGbkNamesToTheirDiskNames) {
  TempDir dir;
  WriteFile(dir / "存档/说明.txt", "x");  // UTF-8 on disk
  ScopedChdir cd(dir.path());
  std::string gbk = Utf8ToGbk("存档\\说明.txt");
  EXPECT_NE(gbk, "存档\\说明.txt");
  EXPECT_EQ(ResolvePath(gbk), "存档/说明.txt");
}

TEST(ResolvePath, KeepsAbsolutePaths) {
  TempDir dir;
  WriteFile(dir / "Sub/File", "x");
  // There is no ScopedChdir here: the absolute prefix passes through, and only the parts below it
  // are case-matched, so \sub\FILE becomes /Sub/File.
  EXPECT_EQ(ResolvePath(dir.path() + "\\sub\\FILE"), dir.path() + "/Sub/File");
}

TEST(EqualsIgnoreCase, OnlyAsciiLettersFold) {
  EXPECT_TRUE(EqualsIgnoreCase("IniScriptPri.DAT", "iniscriptpri.dat"));
  EXPECT_FALSE(EqualsIgnoreCase("a", "b"));
  EXPECT_FALSE(EqualsIgnoreCase("ab", "a"));
  EXPECT_FALSE(EqualsIgnoreCase("\xC1", "\xE1"));  // bytes above 0x7F are never folded
}

}  // namespace
}  // namespace nivar::platform
