#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace nivar::platform {
namespace {

TEST(Encoding, KnownGbkBytes) {
  // "错误" in GBK is B4 ED CE F3; full-width digit zero is A3 B0.
  EXPECT_EQ(Utf8ToGbk("错误"), "\xB4\xED\xCE\xF3");
  EXPECT_EQ(GbkToUtf8("\xB4\xED\xCE\xF3"), "错误");
  EXPECT_EQ(Utf8ToGbk("０"), "\xA3\xB0");
  EXPECT_EQ(GbkToUtf8("abc"), "abc");
}

TEST(Encoding, JapaneseMessagesSurviveTheRoundTrip) {
  const std::string text = "プライマリスクリプトファイルが読み込めませんでした";
  EXPECT_EQ(GbkToUtf8(Utf8ToGbk(text)), text);
}

TEST(Encoding, BadBytesNeverFailTheConversion) {
  // A lone lead byte at the end, and a byte that is no GBK lead.
  EXPECT_EQ(GbkToUtf8("a\xB4"), "a\xEF\xBF\xBD");
  EXPECT_EQ(GbkToUtf8("\xFF"
                      "b"),
            "\xEF\xBF\xBD"
            "b");
  // A character GBK lacks, and a cut UTF-8 sequence.
  EXPECT_EQ(Utf8ToGbk("x😀y"), "x?y");
  EXPECT_EQ(Utf8ToGbk("x\xE9"), "x?");
}

}  // namespace
}  // namespace nivar::platform
