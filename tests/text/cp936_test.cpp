/*
 * Checks CodeToUnicode against a table of codes and the value each must give, several of them 0,
 * and checks that the first lookups, made from four threads at once, all get the full answer.
 */
#include "text/cp936.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace nivar::text {
namespace {

TEST(Cp936Test, KnownCodes) {
  const struct {
    uint16_t code;
    char32_t unicode;
  } cases[] = {
      {0x41, U'A'},     {0x00, 0},        {0x7F, 0x7F},     {0x80, 0x20AC},   {0x8140, 0x4E02},
      {0x82A0, 0x5041}, {0xBADA, 0x9ED1}, {0xCCE5, 0x4F53}, {0xCBCE, 0x5B8B}, {0xB0A1, 0x554A},
      {0xA1A1, 0x3000}, {0xA1AD, 0x2026}, {0xFE4F, 0xFA29}, {0xA2A0, 0},      {0x817F, 0},
      {0x8130, 0},      {0x81FF, 0},      {0x0081, 0},      {0x00FF, 0},      {0xFFFF, 0},
  };
  // On failure the code is printed in hexadecimal.
  for (const auto& c : cases) EXPECT_EQ(CodeToUnicode(c.code), c.unicode) << std::hex << c.code;
}

// The first lookups race to build the table; every thread sees the whole table.
TEST(Cp936Test, FirstUseFromManyThreads) {
  std::vector<char32_t> seen(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = CodeToUnicode(0xFE4F); });
  for (std::thread& t : threads) t.join();
  for (char32_t u : seen) EXPECT_EQ(u, 0xFA29u);
}

}  // namespace
}  // namespace nivar::text
