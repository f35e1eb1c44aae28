/*
 * Tests LayoutMessage, which turns message text with markup into laid-out characters, each with a
 * code, font, colours, position, start time, measured glyph and ruby. The fixture routes the
 * variable hook into a map and records each name looked up. Each case compares the laid-out
 * characters, and often the reported messages, with a table of expected values. The text is placed
 * in a box that Far() makes practically unbounded unless a case sets right and bottom.
 */
#include "text/message_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "text/message_fixture.h"
#include "text/text_hooks.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

using testing::kEllipsisCode;
using testing::kHan;
using testing::kHan2;
using testing::kHanCode;
using testing::MessageFixture;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kFar = 1 << 30;

// A gtest-comparable view of a character's code, font and colours. The PrintTo overloads make
// failures print these values readably, not as raw bytes.
struct Styled {
  uint16_t code;
  int32_t font;
  uint32_t text, outline;
  bool operator==(const Styled&) const = default;
};
void PrintTo(const Styled& s, std::ostream* os) {
  *os << std::hex << "{" << s.code << " font " << std::dec << s.font << std::hex << " text "
      << s.text << " outline " << s.outline << "}";
}

struct Pos {
  int32_t x, y;
  bool operator==(const Pos&) const = default;
};
void PrintTo(const Pos& p, std::ostream* os) {
  *os << "(" << p.x << "," << p.y << ")";
}

// The characters' bytes, as the text would spell them.
std::string Bytes(const std::vector<LaidOutChar>& chars) {
  std::string s;
  // CodeBytes turns each code back into its bytes, so the test can compare a whole layout against
  // a string.
  for (const LaidOutChar& c : chars) s += CodeBytes(c.code).view();
  return s;
}

class LayoutTest : public MessageFixture {
 protected:
  void SetUp() override {
    MessageFixture::SetUp();
    // Unknown names return nullopt. Every name looked up is recorded, so the tests can check which
    // names were looked up.
    Hooks().variableText = [this](std::string_view name) -> std::optional<std::string> {
      lookups_.emplace_back(name);
      auto it = variables_.find(std::string(name));
      if (it == variables_.end()) return std::nullopt;
      return it->second;
    };
  }

  std::vector<LaidOutChar> Lay(std::string_view text, LayoutRequest r = Far()) {
    std::vector<LaidOutChar> chars;
    const int n = LayoutMessage(text, r, &chars);
    // LayoutMessage's return value must equal the number of characters it appends.
    EXPECT_EQ(n, static_cast<int>(chars.size()));
    return chars;
  }
  static LayoutRequest Far() {
    LayoutRequest r;
    // 1 << 30 keeps every line and every row of these short texts inside the box.
    r.right = r.bottom = kFar;
    return r;
  }

  std::map<std::string, std::string> variables_;
  std::vector<std::string> lookups_;
};

TEST_F(LayoutTest, MarkupSetsCodesColoursAndFonts) {
  // "(CTRUE,FALSE,@n)" reads as 1, 0 and 200, which gives 0x0100C8.
  variables_["@n"] = "200";
  struct Case {
    const char* name;
    std::string text;
    bool keepStyle;
    std::vector<Styled> expected;
  };
  const Case cases[] = {
      {"one- and two-byte characters",
       std::string("a") + kHan,
       false,
       {{'a', 0, kWhite, 0}, {kHanCode, 0, kWhite, 0}}},
      {"colours in either case",
       "(C255,0,0)a(s0,0,255)b",
       false,
       {{'a', 0, 0xFF0000, 0}, {'b', 0, 0xFF0000, 0x0000FF}}},
      {"font and reset",
       "(F9)(c1,2,3)(S4,5,6)a(r)b",
       false,
       {{'a', 9, 0x010203, 0x040506}, {'b', 0, kWhite, 0}}},
      {"TRUE, FALSE and an Int variable", "(CTRUE,FALSE,@n)a", false, {{'a', 0, 0x0100C8, 0}}},
      {"values clamped to a byte", "(C300,-5,7)a", false, {{'a', 0, 0xFF0007, 0}}},
      {"an unknown group is ignored", "(Q1)()a", false, {{'a', 0, kWhite, 0}}},
      {"angle brackets insert plain text",
       "<(E)>",
       false,
       {{'(', 0, kWhite, 0}, {'E', 0, kWhite, 0}, {')', 0, kWhite, 0}}},
      {"keepStyle reads the markup without applying it",
       "(C255,0,0)(S1,1,1)(F9)a(R)b",
       true,
       {{'a', 0, kWhite, 0}, {'b', 0, kWhite, 0}}},
      {"a trail byte '@' or '_' belongs to its character",
       "\xB0\x40x\xB0\x5F",
       false,
       {{0x40B0, 0, kWhite, 0}, {'x', 0, kWhite, 0}, {0x5FB0, 0, kWhite, 0}}},
      {"the text ends at NUL", std::string("a\0b", 3), false, {{'a', 0, kWhite, 0}}},
      {"the text ends at a lone lead byte", "a\xB0", false, {{'a', 0, kWhite, 0}}},
      {"an unclosed group ends the text", "a(C1,2,3", false, {{'a', 0, kWhite, 0}}},
      {"an unclosed bracket inserts the rest",
       "a<b(",
       false,
       {{'a', 0, kWhite, 0}, {'b', 0, kWhite, 0}, {'(', 0, kWhite, 0}}},
  };
  for (const Case& c : cases) {
    LayoutRequest r = Far();
    r.keepStyle = c.keepStyle;
    std::vector<Styled> got;
    for (const LaidOutChar& ch : Lay(c.text, r))
      got.push_back({ch.code, ch.font, ch.textRgb, ch.outlineRgb});
    EXPECT_EQ(got, c.expected) << c.name;
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LayoutTest, VariablesInsertTheirTextAsPlainCharacters) {
  variables_[":Name"] = std::string(kHan) + "(E)";
  variables_["@n"] = "42";
  variables_["_v"] = "v";
  // A name of '@' followed by 62 'a's is 63 bytes long, the longest name that is looked up.
  variables_["@" + std::string(62, 'a')] = "!";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
    std::vector<std::string> lookups;
    std::vector<std::string> messages;
  };
  // ":Name" inserts its value verbatim, so its "(E)" shows as text instead of acting as markup. In
  // the 66-'a' case, only '@' plus 62 'a's is taken as the name, and the other 4 'a's stay as text
  // after its "!".
  const Case cases[] = {
      {"a Char register, not parsed", ":Name", std::string(kHan) + "(E)", {":Name"}, {}},
      {"an Int register ends before a group", "@n(E)x", "42x", {"@n"}, {}},
      {"a name ends before a two-byte character",
       std::string("_v") + kHan,
       std::string("v") + kHan,
       {"_v"},
       {}},
      {"a name is at most 63 bytes",
       "@" + std::string(66, 'a'),
       "!aaaa",
       {"@" + std::string(62, 'a')},
       {}},
      {"an unknown name is reported", "x@zz", "x", {"@zz"}, {"@zz的变量名无法检索"}},
      {"a prefix without a name is a character",
       std::string(":") + kHan,
       std::string(":") + kHan,
       {},
       {}},
  };
  for (const Case& c : cases) {
    lookups_.clear();
    EXPECT_EQ(Bytes(Lay(c.text)), c.expected) << c.name;
    EXPECT_EQ(lookups_, c.lookups) << c.name;
    EXPECT_EQ(NewMessages(), c.messages) << c.name;
  }
}

TEST_F(LayoutTest, ALineEndStopsTheLayoutWithTwoReports) {
  // Either line end ends the layout after "ab". Two messages follow: the fixed report, then the
  // text itself.
  for (const char* text : {"ab\rcd", "ab\ncd"}) {
    EXPECT_EQ(Bytes(Lay(text)), "ab") << text;
    EXPECT_EQ(NewMessages(), (std::vector<std::string>{"消息框内禁止使用回车", text})) << text;
  }
}

TEST_F(LayoutTest, StartValuesFallByTheDelayAndLongerAfterPauseCharacters) {
  // charWait is filled with 2 to 7, so each pause character's factor in the cases below is told
  // apart by its value.
  const int32_t factors[] = {2, 3, 4, 5, 6, 7};
  std::copy(std::begin(factors), std::end(factors), Text().charWait);
  const struct {
    const char* middle;
    int32_t factor;
  } cases[] = {{"m", 1},        {"\x81\x41", 2}, {"\x81\x42", 3}, {"\x81\x45", 4},
               {"\x81\x63", 5}, {"\x81\x48", 6}, {"\x81\x49", 7}, {"\x81\x43", 1}};
  for (const auto& c : cases) {
    LayoutRequest r = Far();
    r.charDelay = 10;
    std::vector<int32_t> starts;
    for (const LaidOutChar& ch : Lay(std::string("a") + c.middle + "b", r))
      starts.push_back(ch.start);
    // The first character starts at 0, and each later one starts earlier by charDelay times the
    // factor of the character before it. With delay 10 and factor 3, for example, the starts are
    // 0, -10 and -40.
    EXPECT_EQ(starts, (std::vector<int32_t>{0, -10, -10 - 10 * c.factor})) << c.factor;
  }
}

TEST_F(LayoutTest, LinesBreakHangAndOverflow) {
  const std::string four = std::string(kHan) + kHan + kHan + kHan;
  struct Case {
    const char* name;
    std::string text;
    int32_t right, bottom;
    std::vector<Pos> expected;
    uint16_t lastCode;
  };
  // Two-byte characters advance 25, so in a box 100 wide, four of them sit at x 0, 25, 50 and 75.
  // One hanging character may still sit at 100, but a second one, or any other character, moves to
  // the next line at y 25. In the font case, the first break is 24 (font 0's height) plus font 0's
  // gap of 1, which gives 25. The second is 21 plus font 9's gap of 0, which gives 46. With bottom
  // 49 only two lines fit, so the character at (75, 25) becomes the ellipsis.
  const Case cases[] = {
      {"a full line lets one hanging character stay",
       four + "\x81\x41\x81\x42",
       100,
       kFar,
       {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}, {0, 25}},
       0x4281},
      {"any other character moves on",
       four + kHan,
       100,
       kFar,
       {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {0, 25}},
       kHanCode},
      {"(E) breaks and clears the hanging memory",
       std::string(kHan) + kHan + "\x81\x41(E)" + kHan + kHan + "\x81\x42",
       50,
       kFar,
       {{0, 0}, {25, 0}, {50, 0}, {0, 25}, {25, 25}, {50, 25}},
       0x4281},
      {"the tallest font sets the line, the current font the gap",
       "(F9)a(F0)b(E)(F9)c(E)d",
       kFar,
       kFar,
       {{0, 0}, {10, 0}, {0, 25}, {0, 46}},
       'd'},
      {"an empty line takes the font's height", "(E)(E)a", kFar, kFar, {{0, 50}}, 'a'},
      {"a character wider than the box takes a line of its own",
       std::string(kHan) + kHan2,
       10,
       kFar,
       {{0, 0}, {0, 25}},
       0xA2B0},
      {"the last character that fits becomes an ellipsis",
       four + four + kHan + kHan,
       100,
       49,
       {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {0, 25}, {25, 25}, {50, 25}, {75, 25}},
       kEllipsisCode},
      {"a box lower than one line", std::string(kHan) + kHan2, 10, 10, {{0, 0}}, kEllipsisCode},
      {"a break past the bottom", "a(E)b", kFar, 30, {{0, 0}}, kEllipsisCode},
  };
  for (const Case& c : cases) {
    LayoutRequest r;
    r.right = c.right;
    r.bottom = c.bottom;
    const std::vector<LaidOutChar> chars = Lay(c.text, r);
    std::vector<Pos> got;
    for (const LaidOutChar& ch : chars) got.push_back({ch.x, ch.y});
    EXPECT_EQ(got, c.expected) << c.name;
    ASSERT_FALSE(chars.empty()) << c.name;
    EXPECT_EQ(chars.back().code, c.lastCode) << c.name;
  }
}

TEST_F(LayoutTest, ABoxAtTheEndOfTheCoordinateRangeStillBreaksAndOverflows) {
  // The box lies 30 below INT32_MAX on both axes, so pen plus advance and top plus line height
  // would pass the range. The layout must still place "a" and "b" 13 apart, and keep the hanging
  // character at kMax - 4.
  constexpr int32_t kMax = INT32_MAX;
  LayoutRequest r;
  r.left = r.top = kMax - 30;
  r.right = r.bottom = kMax;
  std::vector<Pos> got;
  for (const LaidOutChar& ch : Lay("ab\x81\x41"
                                   "c",
                                   r))
    got.push_back({ch.x, ch.y});
  EXPECT_EQ(got, (std::vector<Pos>{
                     {kMax - 30, kMax - 30}, {kMax - 17, kMax - 30}, {kMax - 4, kMax - 30}}))
      << "the hanging character stays, and the next line lies past the bottom";
  const std::vector<LaidOutChar> chars = Lay("a(E)b", r);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].code, kEllipsisCode);
}

TEST_F(LayoutTest, TheGlyphIsMeasuredAtThePen) {
  const std::vector<LaidOutChar> chars = Lay(std::string("a") + kHan);
  ASSERT_EQ(chars.size(), 2u);
  // 'a' advances 13, and the two-byte glyph's box starts one pixel right of the pen, which gives
  // 14.
  EXPECT_EQ(chars[1].glyph.x, 13 + 1);
  EXPECT_EQ(chars[1].glyph.advance, 25);
  EXPECT_EQ(chars[1].glyph.kind, 2);
}

TEST_F(LayoutTest, FontNumbersOutsideTheTableAreReportedAndReplaced) {
  // The table has fonts 0 to 19. An out-of-range (F) font falls back to defaultFont. An
  // out-of-range defaultFont falls back to 0 and is reported first, as the last row shows.
  const struct {
    const char* text;
    int32_t defaultFont;
    int32_t font;
    std::vector<std::string> messages;
  } cases[] = {
      {"(F19)a", 9, 19, {}},
      {"(F20)a", 9, 9, {"字体编号20不在字体表内"}},
      {"(F-1)a", 9, 9, {"字体编号-1不在字体表内"}},
      {"a", 50, 0, {"字体编号50不在字体表内"}},
      {"(F99)(R)a", 50, 0, {"字体编号50不在字体表内", "字体编号99不在字体表内"}},
  };
  for (const auto& c : cases) {
    LayoutRequest r = Far();
    r.defaultFont = c.defaultFont;
    const std::vector<LaidOutChar> chars = Lay(c.text, r);
    ASSERT_EQ(chars.size(), 1u) << c.text;
    EXPECT_EQ(chars[0].font, c.font) << c.text;
    EXPECT_EQ(NewMessages(), c.messages) << c.text;
  }
}

TEST_F(LayoutTest, RubyGoesToTheNextCharacterAndKeepsThreeReportingOnce) {
  const std::string four = std::string("(Y") + kHan + kHan2 + kHan + kHan2 + ")";
  // The one-byte 'x' inside the first ruby is not kept, which leaves a count of 2. The ruby
  // applies only to the next character, so 'b' has none.
  const std::vector<LaidOutChar> chars =
      Lay(std::string("(Y") + kHan + "x" + kHan2 + ")ab" + four + "c" + four + "d");
  ASSERT_EQ(Bytes(chars), "abcd");
  EXPECT_EQ(chars[0].ruby.count, 2);
  EXPECT_EQ(chars[0].ruby.chars[0], kHanCode);
  EXPECT_EQ(chars[0].ruby.chars[1], 0xA2B0);
  EXPECT_EQ(chars[0].ruby.width, 20) << "two characters of the 8 pt ruby font";
  EXPECT_EQ(chars[1].ruby.count, 0);
  for (const LaidOutChar* c : {&chars[2], &chars[3]}) {
    EXPECT_EQ(c->ruby.count, 4);
    EXPECT_EQ(c->ruby.chars[2], kHanCode);
    EXPECT_EQ(c->ruby.width, 30);
  }
  // Two four-character rubies exceed the limit, yet the message appears only once.
  EXPECT_EQ(Messages(), std::vector<std::string>{"注音可用字数已超出上限"});
}

TEST_F(LayoutTest, NoMoreThan4095CharactersWhateverTheInsertions) {
  variables_["@v"] = std::string(1000, 'a');
  std::string tenTimes;
  for (int i = 0; i < 10; ++i) tenTimes += "@v()";
  // The limit holds for inserted text as well as for the source text. The 4094 'a's plus a
  // two-byte character are cut to 4095 bytes, which leaves a lone lead byte that ends the text, so
  // 4094 characters remain.
  const struct {
    const char* name;
    std::string text;
    size_t count;
  } cases[] = {
      {"ten insertions of 1000 characters", tenTimes, 4095},
      {"a long text", std::string(5000, 'a'), 4095},
      {"the text is cut at 4095 bytes", std::string(4094, 'a') + kHan, 4094},
  };
  for (const auto& c : cases) EXPECT_EQ(Lay(c.text).size(), c.count) << c.name;
}

}  // namespace
}  // namespace nivar::text
