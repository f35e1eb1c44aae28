#include <gtest/gtest.h>

#include <vector>

#include "script/text_format.h"

namespace nivar::script {
namespace {

FormatValue Text(std::string_view t) {
  return {true, 0, t};
}
FormatValue Int(int32_t n) {
  return {false, n, {}};
}

TEST(FormatTextTest, Conversions) {
  struct Case {
    const char* format;
    std::vector<FormatValue> values;
    const char* expected;
  };
  const Case cases[] = {
      {"%s-%03d", {Text("A"), Int(7)}, "A-007"},
      {"%d%%", {Int(50)}, "50%"},
      {"[%5s][%-4d]", {Text("ab"), Int(3)}, "[   ab][3   ]"},
      {"%x %X %o %u", {Int(255), Int(255), Int(8), Int(-1)}, "ff FF 10 4294967295"},
      {"%s", {Int(42)}, "42"},        // a number where text is asked for
      {"%d", {Text("12abc")}, "12"},  // text where a number is asked for
      {"%.2s", {Text("abcdef")}, "ab"},
      {"%n%d", {Int(1)}, "%n1"},    // never writes anywhere
      {"%d %d", {Int(1)}, "1 %d"},  // no value left
      {"%ld", {Int(-3)}, "-3"},
      {"%", {}, "%"},
      {"\xB0\xA1%d",
       {Int(5)},
       "\xB0\xA1"
       "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.format, c.values), c.expected) << c.format;
}

TEST(FormatTextTest, OutputIsBounded) {
  const std::vector<FormatValue> values = {Int(1), Int(2)};
  const std::string huge = FormatText("%999999999d%999999d", values, 4095);
  EXPECT_LE(huge.size(), 4095u);
  EXPECT_EQ(huge.back(), '2');
  EXPECT_EQ(huge.size(), 2048u);  // widths are cut to 1024
  // A cut never splits a two-byte character.
  const std::string cut = FormatText("a\xB0\xA1\xB0\xA1", {}, 4);
  EXPECT_EQ(cut, "a\xB0\xA1");
}

}  // namespace
}  // namespace nivar::script
