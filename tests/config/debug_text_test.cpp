// Number parsing and the GBK check of typed text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/debug_text.h"

namespace nivar::config {
namespace {

TEST(DebugTextTest, WholeNumbersOnly) {
  // Blanks around the number and a sign are accepted; anything else, a hex prefix, an inner space
  // or a value outside int32 gives nullopt.
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"0", 0},
      {"  -12 ", -12},
      {"+7", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"5a", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseWholeInt(text), expected) << text;
}

TEST(DebugTextTest, LeadingNumberIgnoresWhatFollows) {
  // Leading blanks and a sign are read, then digits up to the first non-digit; no digits give 0,
  // and a value too large is clamped to 2147483647.
  const std::pair<const char*, int32_t> cases[] = {
      {"1", 1},      {"  +1x", 1}, {"abc", 0},
      {"-1", -1},    {"", 0},      {"- 3", 0},
      {"12ab3", 12}, {"\t-4", -4}, {"99999999999", 2147483647},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseLeadingInt(text), expected) << text;
}

// Gives nullopt when the GBK result would exceed the byte limit (two characters need 4 bytes, not
// 3), when a character has no GBK form, or when the input is not valid UTF-8.
TEST(DebugTextTest, TypedTextMustFitGbk) {
  EXPECT_EQ(TypedToGbk("a?b", 10), "a?b");
  EXPECT_EQ(TypedToGbk("你好", 4), "\xC4\xE3\xBA\xC3");
  EXPECT_EQ(TypedToGbk("你好", 3), std::nullopt);
  EXPECT_EQ(TypedToGbk("\U0001F600", 10), std::nullopt);
  EXPECT_EQ(TypedToGbk("\xFF", 10), std::nullopt);
}

// Reads up to the first zero byte or size bytes, whichever comes first, and turns GBK into UTF-8;
// a full field without a terminator gives all four bytes.
TEST(DebugTextTest, SharedFieldStopsAtTheEndOrTheSize) {
  const char full[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(SharedField(full, sizeof full), "abcd");
  const char gbk[8] = "\xB0\xA1x";
  EXPECT_EQ(SharedField(gbk, sizeof gbk), "啊x");
}

}  // namespace
}  // namespace nivar::config
