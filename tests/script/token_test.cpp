#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_state.h"
#include "script/token.h"

namespace nivar::script {
namespace {

struct Read {
  int delimiter;
  std::string token;
  int32_t pc;
};

Read ReadFrom(const std::string& text, std::string_view delimiters, int32_t start = 0) {
  std::vector<uint8_t> body(text.begin(), text.end());
  body.push_back(0);  // the buffer's final NUL
  std::vector<char> out(kTokenSize + 1, 'X');
  int32_t pc = start;
  size_t length = 0;
  const int k = ReadToken(body.data(), body.size(), &pc, out.data(), delimiters, &length);
  EXPECT_EQ(out[length], '\0');
  return {k, std::string(out.data(), length), pc};
}

TEST(ReadTokenTest, Delimiters) {
  struct Case {
    std::string text;
    const char* delimiters;
    int delimiter;
    std::string token;
    int32_t pc;
  };
  const std::vector<Case> cases = {
      {"12(a)", "(\r{,", 1, "12", 3},  // each delimiter gives its own index
      {"12\r\n", "(\r{,", 2, "12", 3},
      {"12{", "(\r{,", 3, "12", 3},
      {"12,x", "(\r{,", 4, "12", 3},
      {"\x81(x(", "(", 1, "\x81(x", 4},     // a trail byte that equals a delimiter
      {"\"a,b\",c", ",", 1, "\"a,b\"", 6},  // quoted runs are verbatim
      {"\"a,b\",c", ",\"", 2, "", 1},       // unless the quote is a delimiter
  };
  for (const Case& c : cases) {
    const Read r = ReadFrom(c.text, c.delimiters);
    EXPECT_EQ(r.delimiter, c.delimiter) << c.text;
    EXPECT_EQ(r.token, c.token) << c.text;
    EXPECT_EQ(r.pc, c.pc) << c.text;
  }
}

TEST(ReadTokenTest, LimitOf4096Bytes) {
  const Read fits = ReadFrom(std::string(4095, 'a') + ")", ")");
  EXPECT_EQ(fits.delimiter, 1);
  EXPECT_EQ(fits.token.size(), 4095u);
  const Read full = ReadFrom(std::string(5000, 'a') + ")", ")");
  EXPECT_EQ(full.delimiter, -1);
  EXPECT_EQ(full.token.size(), kTokenSize);
  EXPECT_EQ(full.pc, 4096);
  // A two-byte character that would cross the limit is not split.
  const Read pair = ReadFrom(std::string(4095, 'a') + "\xB0\xA1)", ")");
  EXPECT_EQ(pair.delimiter, -1);
  EXPECT_EQ(pair.token.size(), 4095u);
  // A long quoted run stops at the limit too.
  const Read quoted = ReadFrom("\"" + std::string(6000, 'q') + "\")", ")");
  EXPECT_EQ(quoted.delimiter, -1);
  EXPECT_EQ(quoted.token.size(), kTokenSize);
}

// A body shorter than the one loaded before it ends at its NUL; the bytes after it are the
// earlier body's and must never be read.
TEST(ReadTokenTest, ANulEndsTheTextLikeTheBuffersEnd) {
  struct Case {
    const char* what;
    std::string text;
    std::string token;
    int32_t pc;
  };
  const std::vector<Case> cases = {
      {"plain bytes", std::string("a\0b)", 4), "a", 1},
      {"a lead byte before the NUL", std::string("ab\xB0\0(c)", 7), "ab", 3},
      {"an open quoted run", std::string("x\"q\0\")", 6), "x\"q", 3},
      {"the NUL at the start", std::string("\0old)", 5), "", 0},
  };
  for (const Case& c : cases) {
    const Read r = ReadFrom(c.text, ")");
    EXPECT_EQ(r.delimiter, -1) << c.what;
    EXPECT_EQ(r.token, c.token) << c.what;
    EXPECT_EQ(r.pc, c.pc) << c.what;
  }
}

TEST(ReadTokenTest, EndOfBufferStopsOnTheFinalNul) {
  const Read open = ReadFrom("\"never closed", ")");
  EXPECT_EQ(open.delimiter, -1);
  EXPECT_EQ(open.pc, 13);  // the final NUL
  const Read lead = ReadFrom("ab\xB0", ")");
  EXPECT_EQ(lead.delimiter, -1);
  EXPECT_EQ(lead.pc, 3);
}

}  // namespace
}  // namespace nivar::script
