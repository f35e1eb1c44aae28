/*
 * Checks the text input box, which holds committed UTF-8 as GBK under a byte limit and, on Enter
 * or Close, maps it to a full-width two-byte result. Each box test builds a Box, then commits
 * text, composes or presses keys. It reads View() while the box is open and Result() after it
 * closes. NormaliseTextInput, MapTextInputRect and TextInputFontHeight are also called directly.
 * Byte strings are compared through Hex so that a failure shows each byte.
 */
#include "text/text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nivar::text {
namespace {

using Key = TextInputKey;

// Prints bytes as upper-case hex pairs split by spaces, so "\xA3\xE1" reads "A3 E1"; the unsigned
// cast keeps bytes from 0x80 up from indexing below the table.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string Repeat(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

TextInputSettings Settings(int32_t maxLength, std::string_view initial = "") {
  TextInputSettings s;
  s.left = 10;
  s.top = 20;
  s.right = 200;
  s.bottom = 44;
  s.maxLength = maxLength;
  SetInitialText(s, initial);
  return s;
}

// A box of its own, with the notifications it sent.
struct Box {
  // The callback appends true on open and false on close, and it holds this Box's address;
  // EXPECT_TRUE lets a failed open be reported while the case goes on.
  explicit Box(const TextInputSettings& settings = Settings(255)) {
    box.SetNotify([this](bool open) { notified.push_back(open); });
    EXPECT_TRUE(box.Open(settings));
  }
  TextInputBox box;
  std::vector<bool> notified;
};

// ASCII marks, digits, letters and space each become two bytes, and backslash gets a pair of its
// own. Input of only spaces, of either width, becomes empty, while spaces beside other text stay.
// A character GBK lacks is dropped, not turned into a question mark.
TEST(TextInputNormalise, TypedTextBecomesFullWidthTwoByteText) {
  struct Case {
    const char* name;
    std::string typed;  // UTF-8
    std::string result;
  } cases[] = {
      {"letters", "abc", "\xA3\xE1\xA3\xE2\xA3\xE3"},
      {"capital, space and digit", "Ab 1", "\xA3\xC1\xA3\xE2\xA1\xA1\xA3\xB1"},
      {"first and last ASCII marks", "!~", "\xA3\xA1\xA3\xFE"},
      {"only spaces", "   ", ""},
      {"one ideographic space", "\xE3\x80\x80", ""},
      {"spaces of both widths", " \xE3\x80\x80 ", ""},
      {"spaces around a character", " \xE4\xBD\xA0 ", "\xA1\xA1\xC4\xE3\xA1\xA1"},
      {"backslash", "\\", "\x81\x8F"},
      {"backslash between letters", "a\\b", "\xA3\xE1\x81\x8F\xA3\xE2"},
      {"Chinese unchanged", "\xE4\xBD\xA0\xE5\xA5\xBD", "\xC4\xE3\xBA\xC3"},
      {"full-width letter unchanged", "\xEF\xBD\x81", "\xA3\xE1"},
      {"character GBK lacks",
       "a\xF0\x9F\x98\x80"
       "b",
       "\xA3\xE1\xA3\xE2"},
      {"question mark kept", "?", "\xA3\xBF"},
      {"nothing typed", "", ""},
  };
  // A fresh Box per case keeps text and notifications apart; Result is read after Enter has closed
  // it.
  for (const Case& c : cases) {
    Box b;
    b.box.Commit(c.typed);
    b.box.Key(Key::kEnter);
    EXPECT_EQ(Hex(b.box.Result()), Hex(c.result)) << c.name;
  }
}

// A lead byte carries its trail byte with it. Two-byte legacy spaces alone give an empty result.
// One-byte codes without a wide form, a lead byte with nothing after it, and all bytes after a NUL
// are dropped.
TEST(TextInputNormalise, WorksCharacterByCharacterOnGbk) {
  struct Case {
    const char* name;
    std::string gbk;
    std::string result;
  } cases[] = {
      {"legacy two-byte spaces", "\x81\x40\x81\x40", ""},
      {"legacy space beside a letter",
       "\x81\x40"
       "a",
       "\x81\x40\xA3\xE1"},
      // 0x5C as a trail byte is part of its character, not a backslash.
      {"trail byte 0x5C", "\x81\x5C", "\x81\x5C"},
      {"one-byte codes without a wide form",
       "\x80"
       "a\x7F\x01",
       "\xA3\xE1"},
      {"lead byte cut off at the end", "ab\xC4", "\xA3\xE1\xA3\xE2"},
      {"text ends at NUL", std::string("a\0b", 3), "\xA3\xE1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(NormaliseTextInput(c.gbk)), Hex(c.result)) << c.name;
  }
}

// 300 letters are read as 255 bytes, and 127 of them mapped fill 254. In the second case the
// mapped letter takes 2, leaving room for 126 two-byte characters. In the third the 255th byte
// would start a 128th character, so 127 stay.
TEST(TextInputNormalise, LongResultsAreCutOnACharacterBoundary) {
  struct Case {
    const char* name;
    std::string gbk;
    std::string result;
  } cases[] = {
      // 255 bytes are read; mapped they would be 510.
      {"ASCII", Repeat("a", 300), Repeat("\xA3\xE1", 127)},
      {"one letter then Chinese", "a" + Repeat("\xC4\xE3", 127),
       "\xA3\xE1" + Repeat("\xC4\xE3", 126)},
      // The 255th byte is a lead byte: reading stops before its character.
      {"Chinese only", Repeat("\xC4\xE3", 200), Repeat("\xC4\xE3", 127)},
  };
  for (const Case& c : cases) {
    const std::string result = NormaliseTextInput(c.gbk);
    EXPECT_LE(result.size(), kTextInputResultSize) << c.name;
    EXPECT_EQ(Hex(result), Hex(c.result)) << c.name;
  }
}

// The limit of 30 counts GBK bytes before mapping. A character that does not fit is skipped, not
// the rest of the commit, so a letter after it can still take the last byte.
TEST(TextInputBox, ByteLimitCountsBytesBeforeMapping) {
  struct Case {
    const char* name;
    std::vector<std::string> commits;  // UTF-8, one commit each
    std::string text;                  // GBK, before Enter
  } cases[] = {
      {"15 Chinese of 16", {Repeat("\xE4\xBD\xA0", 16)}, Repeat("\xC4\xE3", 15)},
      {"30 ASCII of 31", {Repeat("a", 31)}, Repeat("a", 30)},
      {"typed one by one", std::vector<std::string>(40, "b"), Repeat("b", 30)},
      // A two-byte character does not fit one byte; a letter after it still does.
      {"last byte",
       {Repeat("a", 29),
        "\xE4\xBD\xA0"
        "z"},
       Repeat("a", 29) + "z"},
  };
  for (const Case& c : cases) {
    Box b(Settings(30));
    for (const std::string& text : c.commits) b.box.Commit(text);
    EXPECT_EQ(Hex(b.box.View().text), Hex(c.text)) << c.name;
  }
  // Mapping after Enter can double the size: 30 letters held in 30 bytes give a 60-byte result.
  Box chinese(Settings(30));
  chinese.box.Commit(Repeat("\xE4\xBD\xA0", 15));
  chinese.box.Key(Key::kEnter);
  EXPECT_EQ(chinese.box.Result(), Repeat("\xC4\xE3", 15));
  Box ascii(Settings(30));
  ascii.box.Commit(Repeat("a", 30));
  ascii.box.Key(Key::kEnter);
  EXPECT_EQ(ascii.box.Result(), Repeat("\xA3\xE1", 30));
}

TEST(TextInputBox, OpensOnceNotifiesAndClosesWithEnter) {
  Box b(Settings(30, "\xC4\xE3"));
  EXPECT_TRUE(b.box.IsOpen());
  EXPECT_EQ(b.notified, std::vector<bool>{true});
  b.box.Commit("a");

  // A second open while open changes nothing.
  EXPECT_FALSE(b.box.Open(Settings(30, "zz")));
  // The refused Open sends no notification and leaves the text alone, so "zz" never appears.
  EXPECT_EQ(b.notified, std::vector<bool>{true});
  EXPECT_EQ(b.box.View().text,
            "\xC4\xE3"
            "a");

  // Keys other than Enter leave it open.
  for (Key k : {Key::kLeft, Key::kRight, Key::kHome, Key::kEnd}) b.box.Key(k);
  EXPECT_TRUE(b.box.IsOpen());

  b.box.Key(Key::kEnter);
  EXPECT_FALSE(b.box.IsOpen());
  EXPECT_EQ(b.notified, (std::vector<bool>{true, false}));
  EXPECT_EQ(b.box.Result(), "\xC4\xE3\xA3\xE1");

  // Closed, it takes nothing and tells nothing.
  b.box.Commit("b");
  b.box.Key(Key::kEnter);
  b.box.Close();
  EXPECT_EQ(b.notified, (std::vector<bool>{true, false}));
  EXPECT_EQ(b.box.Result(), "\xC4\xE3\xA3\xE1");

  // Opened again it starts from its initial text; Close keeps the result as Enter does.
  EXPECT_TRUE(b.box.Open(Settings(30, "x")));
  b.box.Close();
  EXPECT_EQ(b.notified, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(b.box.Result(), "\xA3\xF8");
}

// With limit 3, the second two-byte character would end at byte 5, so it goes. A trailing lone
// lead byte is dropped even under a limit of 30, and limit 0 keeps all 40 bytes. The caret starts
// at the end of what is kept.
TEST(TextInputBox, InitialTextIsCutToTheLimitOnACharacterBoundary) {
  struct Case {
    const char* name;
    int32_t limit;
    std::string initial;
    std::string text;
  } cases[] = {
      {"fits", 30, "ab", "ab"},
      {"ASCII over", 3, "abcd", "abc"},
      {"two-byte character over", 3, "a\xC4\xE3\xBA\xC3", "a\xC4\xE3"},
      {"lead byte cut off", 30, "a\xC4", "a"},
      {"no limit", 0, Repeat("x", 40), Repeat("x", 40)},
  };
  for (const Case& c : cases) {
    Box b(Settings(c.limit, c.initial));
    EXPECT_EQ(Hex(b.box.View().text), Hex(c.text)) << c.name;
    EXPECT_EQ(b.box.View().caret, c.text.size()) << c.name;
  }
  // The settings field has its own cap: 10 letters plus 122 two-byte characters is 254 bytes, and
  // a 123rd would make 256.
  TextInputSettings s;
  SetInitialText(s, Repeat("a", 10) + Repeat("\xC4\xE3", 200));
  EXPECT_EQ(std::string(s.initialText), Repeat("a", 10) + Repeat("\xC4\xE3", 122));
}

// Carets are byte offsets, so crossing the two-byte character moves by 2: Left, Left goes 4, 3, 1.
// Backspace and Delete remove whole characters, and they do nothing at the start and the end
// respectively.
TEST(TextInputBox, EditsWholeCharactersAtTheCaret) {
  // Initial text: a, 你, b (GBK a C4 E3 b); the caret starts at the end (byte 4).
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string typed;  // committed after the keys
    std::string text;
    size_t caret;
  } cases[] = {
      {"left over a letter",
       {Key::kLeft},
       "",
       "a\xC4\xE3"
       "b",
       3},
      {"left over a two-byte character",
       {Key::kLeft, Key::kLeft},
       "",
       "a\xC4\xE3"
       "b",
       1},
      {"left stops at the start",
       {Key::kLeft, Key::kLeft, Key::kLeft, Key::kLeft},
       "",
       "a\xC4\xE3"
       "b",
       0},
      {"right over a two-byte character",
       {Key::kHome, Key::kRight, Key::kRight},
       "",
       "a\xC4\xE3"
       "b",
       3},
      {"right stops at the end",
       {Key::kRight},
       "",
       "a\xC4\xE3"
       "b",
       4},
      {"home then type",
       {Key::kHome},
       "z",
       "za\xC4\xE3"
       "b",
       1},
      {"end after home",
       {Key::kHome, Key::kEnd},
       "z",
       "a\xC4\xE3"
       "bz",
       5},
      {"backspace a letter", {Key::kBackspace}, "", "a\xC4\xE3", 3},
      {"backspace a two-byte character", {Key::kLeft, Key::kBackspace}, "", "ab", 1},
      {"backspace at the start",
       {Key::kHome, Key::kBackspace},
       "",
       "a\xC4\xE3"
       "b",
       0},
      {"delete a two-byte character", {Key::kHome, Key::kRight, Key::kDelete}, "", "ab", 1},
      {"delete at the end",
       {Key::kDelete},
       "",
       "a\xC4\xE3"
       "b",
       4},
      {"type in the middle",
       {Key::kLeft, Key::kLeft},
       "\xE5\xA5\xBD",
       "a\xBA\xC3\xC4\xE3"
       "b",
       3},
  };
  for (const Case& c : cases) {
    Box b(Settings(30,
                   "a\xC4\xE3"
                   "b"));
    for (Key k : c.keys) b.box.Key(k);
    if (!c.typed.empty()) b.box.Commit(c.typed);
    const TextInputView view = b.box.View();
    EXPECT_EQ(Hex(view.text), Hex(c.text)) << c.name;
    EXPECT_EQ(view.caret, c.caret) << c.name;
  }
}

// The composition is shown in view.composition but stays out of the text and the limit; with limit
// 4 and "ab" held, only 2 bytes are left for the commit.
TEST(TextInputBox, CompositionIsShownButNotCounted) {
  Box b(Settings(4, "ab"));
  b.box.Compose("ni hao");
  TextInputView view = b.box.View();
  EXPECT_EQ(view.composition, "ni hao");
  EXPECT_EQ(view.text, "ab");

  // While composing, the input method owns the keys: Enter does not close the box.
  b.box.Key(Key::kBackspace);
  b.box.Key(Key::kEnter);
  EXPECT_TRUE(b.box.IsOpen());
  EXPECT_EQ(b.box.View().text, "ab");

  // The commit replaces the composition and the limit applies to it alone.
  b.box.Commit("\xE4\xBD\xA0\xE5\xA5\xBD");
  view = b.box.View();
  EXPECT_EQ(view.composition, "");
  // Only the first two-byte character of the commit fits; the second is dropped.
  EXPECT_EQ(Hex(view.text), Hex("ab\xC4\xE3"));

  // An empty composition ends composing, so Enter closes the box again.
  b.box.Compose("x");
  b.box.Compose("");
  b.box.Key(Key::kEnter);
  EXPECT_FALSE(b.box.IsOpen());
  EXPECT_EQ(b.box.Result(), "\xA3\xE1\xA3\xE2\xC4\xE3");
}

TEST(TextInputBox, TheEngineBoxHandsOutItsResult) {
  TextInputBox& box = InputBox();
  box.SetNotify(nullptr);
  ASSERT_TRUE(box.Open(Settings(30)));
  EXPECT_TRUE(IsTextInputOpen());
  box.Commit("Li");
  box.Key(Key::kEnter);
  EXPECT_FALSE(IsTextInputOpen());
  // One byte past kTextInputResultSize and prefilled with 'x', so EXPECT_STREQ passes only if
  // GetTextInputResult writes a terminating NUL.
  char buffer[kTextInputResultSize + 1];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  GetTextInputResult(buffer);
  EXPECT_STREQ(buffer, "\xA3\xCC\xA3\xE9");
}

// The first display value picks the mode, as the case names show: 2 window, 1 full screen, 4
// scaled. Outside window mode, x is scaled by the third value over 800 and truncated (567 × 1.28 =
// 725.76 gives 725), and y moves by the fifth (133 + 60 = 193). Heights at 72, 96 and 120 dpi
// match 15 × dpi / 72, then scale by the fourth value over 800: 20 × 1.28 = 25.6 gives 25.
TEST(TextInputGeometry, RectangleAndFontFollowTheDisplayMode) {
  struct Case {
    const char* name;
    TextInputDisplay display;
    TextInputRect rect;
    int32_t fontHeight;  // for 15 points
  } cases[] = {
      {"window", {2, 800, 800, 800, 0, 96}, {222, 133, 567, 154}, 20},
      {"window ignores a wider client", {2, 800, 1024, 1024, 60, 96}, {222, 133, 567, 154}, 20},
      {"full screen, same width", {1, 800, 800, 800, 60, 96}, {222, 193, 567, 214}, 20},
      // x scales by 1024 / 800 = 1.28 and truncates; y only moves.
      {"full screen, wider", {1, 800, 1024, 1024, 0, 96}, {284, 133, 725, 154}, 25},
      {"scaled window", {4, 800, 1280, 1280, 24, 96}, {355, 157, 907, 178}, 32},
      // The font follows the picture's width, the rectangle the client's.
      {"picture narrower than the client", {1, 800, 1024, 800, 84, 96}, {284, 217, 725, 238}, 20},
      {"120 dpi", {2, 800, 800, 800, 0, 120}, {222, 133, 567, 154}, 25},
      {"192 dpi", {2, 800, 800, 800, 0, 192}, {222, 133, 567, 154}, 20},
      {"72 dpi", {2, 800, 800, 800, 0, 72}, {222, 133, 567, 154}, 15},
  };
  TextInputSettings s;
  s.left = 222;
  s.top = 133;
  s.right = 567;
  s.bottom = 154;
  for (const Case& c : cases) {
    const TextInputRect r = MapTextInputRect(s, c.display);
    EXPECT_EQ(r.left, c.rect.left) << c.name;
    EXPECT_EQ(r.top, c.rect.top) << c.name;
    EXPECT_EQ(r.right, c.rect.right) << c.name;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.name;
    EXPECT_EQ(TextInputFontHeight(15, c.display), c.fontHeight) << c.name;
  }
}

}  // namespace
}  // namespace nivar::text
