/*
 * Checks how ReadConfigString, ReadConfigInt and ReadConfigIntList read an INI profile from the
 * current working folder, whatever the letter case of the file's name. ConfigTest writes kIni into
 * a fresh temporary folder and makes that the working folder before each test, so every read in
 * those tests sees that text. The plain tests build their own folders instead. The cases pin down
 * the parsing rules: section and key names match without regard to case, the first section and the
 * first key of a name win, only matching quotes are stripped, blanks are trimmed, and numbers come
 * from their leading digits and saturate.
 */
#include "core/config.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace nivar {
namespace {

using testing::ScopedChdir;
using testing::TempDir;
using testing::WriteFile;

// Mixes CRLF and LF line ends and includes a comment line, a header with blanks inside its
// brackets, a key with no '=', two keys that differ only in case, and a second section that
// repeats the first section's name in other letters, so every rule the tests check has a line to
// hit.
constexpr char kIni[] =
    "; a comment line\r\n"
    "[WindowState]\r\n"
    "WindowTitle = \"  Quoted Title  \"\r\n"
    "Plain =   spaced value   \r\n"
    "Single='x'\r\n"
    "Mismatched=\"x'\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Empty=\r\n"
    "ScreenXsize=800\r\n"
    "Number=12abc\r\n"
    "Negative=-5\r\n"
    "Letters=abc\r\n"
    "Huge=99999999999\r\n"
    "Padded=   42\r\n"
    "NoEquals\r\n"
    "List=1,2,,4\r\n"
    "Signed= -3, +7,x\r\n"
    "[ SystemState ]\n"
    "ErrorLog=1\n"
    "Gbk=\xB4\xED\xCE\xF3\n"
    "[windowstate]\n"
    "Later=never seen\n";

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir_ / "nivar.ini", kIni); }  // any case of the name
  TempDir dir_;
  // Declared after dir_, so it is built once the folder exists and destroyed before that folder
  // is.
  ScopedChdir cd_{dir_.path()};
};

TEST_F(ConfigTest, StringsFollowTheProfileRules) {
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"WindowState", "WindowTitle", "  Quoted Title  "},  // quotes keep inner blanks
      {"windowSTATE", "plain", "spaced value"},
      {"WindowState", "Single", "x"},
      {"WindowState", "Mismatched", "\"x'"},
      {"WindowState", "DUP", "first"},
      {"WindowState", "Empty", ""},
      {"WindowState", "NoEquals", "fallback"},
      {"WindowState", "Later", "fallback"},  // only the first section of a name counts
      {"SystemState", "Gbk", "\xB4\xED\xCE\xF3"},
      {"SystemState", "Missing", "fallback"},
      {"NoSection", "ErrorLog", "fallback"},
  };
  // An empty value gives "" rather than the fallback. A missing key, a key with no '=', a key that
  // only appears in the later same-named section, and an unknown section all give the fallback.
  // The quoted title keeps its inner blanks, while mismatched quotes stay in the value.
  for (const Case& c : cases) {
    // Streaming the key names the failing case in the gtest output.
    EXPECT_EQ(ReadConfigString(c.section, c.key, "fallback"), c.expected) << c.key;
  }
}

// Only a missing key gives the default -77; an empty value gives 0. Digits are read after leading
// blanks and up to the first non-digit, so "12abc" gives 12. A leading minus or letters give 0,
// and a value past the range stops at INT32_MAX.
TEST_F(ConfigTest, IntegersFollowTheProfileRules) {
  struct Case {
    const char* key;
    int32_t expected;
  } cases[] = {{"ScreenXsize", 800}, {"Number", 12},   {"Negative", 0},     {"Letters", 0},
               {"Empty", 0},         {"Missing", -77}, {"Huge", INT32_MAX}, {"Padded", 42}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReadConfigInt("WindowState", c.key, -77), c.expected) << c.key;
  }
}

TEST_F(ConfigTest, ListsSplitAtCommas) {
  int32_t out[6] = {9, 9, 9, 9, 9, 9};
  // "1,2,,4" counts four fields, and the empty one is stored as 0. Slots past the count keep their
  // 9s, so nothing beyond the fields read is written.
  EXPECT_EQ(ReadConfigIntList("WindowState", "List", out, 6), 4u);
  EXPECT_EQ((std::vector<int32_t>(out, out + 6)), (std::vector<int32_t>{1, 2, 0, 4, 9, 9}));

  int32_t signedOut[3] = {};
  // In lists a field may have blanks and a '+' or '-' sign before its digits, unlike
  // ReadConfigInt. A field with no digits, like "x", gives 0.
  ReadConfigIntList("WindowState", "Signed", signedOut, 3);
  EXPECT_EQ((std::vector<int32_t>(signedOut, signedOut + 3)), (std::vector<int32_t>{-3, 7, 0}));

  int32_t missing[3] = {5, 5, 5};
  // A missing key reads as one empty field: the count is 1, the first slot becomes 0 and the rest
  // keep their 5s.
  EXPECT_EQ(ReadConfigIntList("WindowState", "Missing", missing, 3), 1u);
  EXPECT_EQ((std::vector<int32_t>(missing, missing + 3)), (std::vector<int32_t>{0, 5, 5}));
}

TEST_F(ConfigTest, ListsNeverWritePastTheirCapacity) {
  int32_t out[3] = {7, 7, 7};
  // With a capacity of 2 the four-field list returns 2, not 4, and out[2] keeps its 7.
  EXPECT_EQ(ReadConfigIntList("WindowState", "List", out, 2), 2u);
  EXPECT_EQ(out[2], 7);
}

// Moving to another folder, and then rewriting the file there, changes the answer with no reload
// step, so nothing read earlier is reused. The upper-case file name is found as well.
TEST_F(ConfigTest, ReadsAfreshFromTheCurrentFolder) {
  EXPECT_EQ(ReadConfigInt("WindowState", "ScreenXsize", 0), 800);
  TempDir other;
  WriteFile(other / "NIVAR.INI", "[WindowState]\nScreenXsize=1024\n");
  ScopedChdir cd(other.path());
  EXPECT_EQ(ReadConfigInt("WindowState", "ScreenXsize", 0), 1024);
  WriteFile(other / "NIVAR.INI", "[WindowState]\nScreenXsize=640\n");
  EXPECT_EQ(ReadConfigInt("WindowState", "ScreenXsize", 0), 640);
}

// The folder's path is taken as the file system holds it, whatever characters it has; only the
// file's own name is matched without regard to case.
TEST(Config, FolderNamesOutsideGbkAreReadAsTheyStand) {
  TempDir root;
  for (const char* name : {"游戏", "ゲーム フォルダ", "jeu-été"}) {
    const std::string dir = root / name;
    WriteFile(dir + "/nivar.ini", "[WindowState]\nScreenXsize=800\n");
    ScopedChdir cd(dir);
    EXPECT_EQ(ReadConfigInt("WindowState", "ScreenXsize", 0), 800) << name;
  }
}

// With no profile in the folder, both the string and the integer read give their defaults.
TEST(Config, MissingFileGivesDefaults) {
  TempDir dir;
  ScopedChdir cd(dir.path());
  EXPECT_EQ(ReadConfigString("WindowState", "WindowTitle", "N.I.V.A.R System"), "N.I.V.A.R System");
  EXPECT_EQ(ReadConfigInt("WindowState", "MaxPlane", 40), 40);
}

TEST(Config, LongValuesAreCut) {
  TempDir dir;
  ScopedChdir cd(dir.path());
  WriteFile(dir / "NIVAR.INI",
            "[S]\nK=" + std::string(5000, 'v') + "\nL=" + std::string(300, '1') + ",2\n");
  // The 5000-character value comes back cut to kConfigValueMax characters.
  EXPECT_EQ(ReadConfigString("S", "K", "").size(), kConfigValueMax);
  int32_t out[2] = {};
  // A field is read to at most 255 characters; its value saturates.
  EXPECT_EQ(ReadConfigIntList("S", "L", out, 2), 2u);
  // Three hundred digits are far past the int32 range, so the value saturates at INT32_MAX.
  EXPECT_EQ(out[0], INT32_MAX);
  // The long field still ends at its comma, so the field after it is read as 2.
  EXPECT_EQ(out[1], 2);
}

}  // namespace
}  // namespace nivar
