/*
 * Checks ParseOptions on command lines built by Parse. It accepts one positional game folder plus
 * --headless, --dump-frames, --input and --quit-after. It rejects a missing or non-numeric value,
 * a negative millisecond count, an unknown flag or a second folder, each with an exact error text.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace nivar {
namespace {

bool Parse(std::vector<std::string> args, Options* options, std::string* error) {
  // argv[0] holds a program name, so the test arguments start at index 1, as they would from main.
  std::vector<char*> argv{const_cast<char*>("nivar")};
  // The pointers point into the strings of args, which stays alive until ParseOptions returns.
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(Options, ReadsEveryOption) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse(
      {"game", "--headless", "--dump-frames", "out", "--input", "in.txt", "--quit-after", "2500"},
      &o, &error))
      << error;
  EXPECT_EQ(o.gameDir, "game");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.dumpFrames, "out");
  EXPECT_EQ(o.inputFile, "in.txt");
  EXPECT_EQ(o.quitAfterMs, 2500);
}

TEST(Options, RejectsMalformedCommandLines) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--quit-after"}, "--quit-after needs a value"},
      {{"--quit-after", "soon"}, "--quit-after needs a number of milliseconds"},
      {{"--quit-after", "-1"}, "--quit-after needs a number of milliseconds"},
      {{"--fast"}, "unknown option --fast"},
      {{"a", "b"}, "only one game folder may be given"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, &o, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace nivar
