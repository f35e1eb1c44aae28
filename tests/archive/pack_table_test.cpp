#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "archive/pack_table.h"

namespace nivar::archive {
namespace {

TEST(PackTableTest, TableSizeIsTheLargestPrimeNotAboveTheLimit) {
  EXPECT_EQ(PackTableSize(), 9973);
  const std::pair<int32_t, int32_t> cases[] = {{100, 97}, {7919, 7919}, {7920, 7919}, {3, 3}};
  for (auto [limit, prime] : cases) EXPECT_EQ(LargestPrimeAtMost(limit), prime) << limit;
}

TEST(PackTableTest, NameHashTakesBytesAsSignedAndStaysInTheTable) {
  struct Case {
    std::string name;
    int32_t hash;
  };
  // Worked by hand: "ab" = (97-32)*96 + (98-32); 0xFF counts as -1: (-1-32) + 9973.
  const Case cases[] = {
      {"ab", 6306},
      {"\xFF", 9940},
      {"\x80"
       "a",
       4651},
      {"iniscriptpri.dat", 1977},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PackNameHash(c.name, 9973), c.hash) << c.name;
}

class PackTableFixture : public ::testing::Test {
 protected:
  void SetUp() override { ClearPackTable(*table_, PackTableSize()); }
  std::unique_ptr<PackTable> table_ = std::make_unique<PackTable>();
};

TEST_F(PackTableFixture, CollidingNamesAreBothFoundByTheSameProbeSequence) {
  // "aal" and "bia" share the primary slot 6976.
  ASSERT_EQ(PackNameHash("aal", 9973), PackNameHash("bia", 9973));
  int32_t first = InsertPackSlot(*table_, "AAL", 100 + kDataOffsetBias, 1);
  int32_t second = InsertPackSlot(*table_, "bia", 200 + kDataOffsetBias, 2);
  EXPECT_EQ(first, 6976);
  EXPECT_NE(second, first);
  EXPECT_EQ(table_->probeLimit, 2);
  EXPECT_EQ(FindPackSlot(*table_, "aal"), first);
  EXPECT_EQ(FindPackSlot(*table_, "BIA"), second);
  EXPECT_EQ(table_->slots[second].size, 2u);
  EXPECT_EQ(FindPackSlot(*table_, "cab"), -1);
}

TEST_F(PackTableFixture, EmptySlotsNeverMatchEvenTheEmptyName) {
  EXPECT_EQ(FindPackSlot(*table_, ""), -1);
  InsertPackSlot(*table_, "x", kDataOffsetBias, 1);
  EXPECT_EQ(FindPackSlot(*table_, ""), -1);
  EXPECT_EQ(FindPackSlot(*table_, std::string(24, 'x')), -1);
}

TEST_F(PackTableFixture, AFullTableRefusesMoreInsteadOfProbingForEver) {
  for (int i = 0; i < 9973; ++i) {
    ASSERT_GE(InsertPackSlot(*table_, "n" + std::to_string(i), kDataOffsetBias, 1), 0) << i;
  }
  EXPECT_EQ(InsertPackSlot(*table_, "one-more", kDataOffsetBias, 1), -1);
  EXPECT_LE(table_->probeLimit, PackProbeCap(9973));
  for (int i = 0; i < 9973; i += 97) {
    EXPECT_GE(FindPackSlot(*table_, "N" + std::to_string(i)), 0) << i;
  }
  EXPECT_EQ(FindPackSlot(*table_, "one-more"), -1);
}

}  // namespace
}  // namespace nivar::archive
