#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Slots worked out by hand (m = 9973), the first case in full:
//   h("aal") = ((65 * 96 + 65) * 96 + 76) mod m = 605356 mod m = 6976
//   h("bia") = ((66 * 96 + 73) * 96 + 65) mod m = 615329 mod m = 6976: taken by "aal"
//   step e("bia") = ((79 * 118 + 86) * 118 + 78) mod m = 1110222 mod m = 3219 (not the slot)
//   second probe, j = 2: 2 * (6976 + 3219) mod m = 20390 mod m = 444
TEST_F(PackTableFixture, ProbeSequencesLandOnKnownSlots) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int32_t>> inserted;  // in order, with the slot each takes
    int32_t probeLimit;
  };
  const Case cases[] = {
      {"a collision takes the second probe", {{"aal", 6976}, {"BIA", 444}}, 2},
      // h("los") = 708083 mod m = 0, taken: the step is 1, so 2 * (0 + 1).
      {"a collision in slot 0 steps by one", {{"d0k", 0}, {"los", 2}}, 2},
      // e("alofa") = 7820 = its slot, so e = 7820 + 'a' = 7917; 2 * (7820 + 7917) mod m = 1555.
      {"a step equal to the slot adds the first character", {{"atsp", 7820}, {"alofa", 1555}}, 2},
      // e("aury") = 3036; 2 * (6976 + 3036) mod m = 78 is taken by "n"; 3 * 10012 mod m = 117.
      {"a second collision takes the third probe",
       {{"aal", 6976}, {"bia", 444}, {"n", 78}, {"aury", 117}},
       3},
  };
  for (const Case& c : cases) {
    ClearPackTable(*table_, PackTableSize());
    for (const auto& [name, slot] : c.inserted) {
      EXPECT_EQ(InsertPackSlot(*table_, name, kDataOffsetBias, 1), slot) << c.what << ": " << name;
    }
    for (const auto& [name, slot] : c.inserted) {
      EXPECT_EQ(FindPackSlot(*table_, name), slot) << c.what << ": " << name;
    }
    EXPECT_EQ(table_->probeLimit, c.probeLimit) << c.what;
  }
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
