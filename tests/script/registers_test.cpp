/*
 * Checks the register tables through their public calls: CreateRegister declares a name as int or
 * char, InsertRegister with IntRead or CharRead writes and reads it, and RegisterType gives 0 for
 * int, 1 for char and -1 for unknown. Each refused request leaves its report in env.Reports().
 * Names start with _ or @, ignore ASCII case and may carry an index in brackets; names starting
 * with : reach system variables. RegisterHash, RegisterFind and RegisterInsertSlot expose the
 * open-addressed slot layout, which saves store slot by slot, so exact slots and probe counts are
 * checked too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/engine_state.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/system_variables.h"
#include "script_env.h"

namespace nivar::script {
namespace {

using testing::ScriptEnv;

class RegisterTest : public ::testing::Test {
 protected:
  ScriptEnv env;
};

// The same letters under _ and under @ are separate registers, while case within a name does not
// matter: "_a" writes what "_A" reads.
TEST_F(RegisterTest, NamesIgnoreAsciiCaseAndPrefixesSeparateKinds) {
  ASSERT_TRUE(CreateRegister("_A", kRegInt));
  ASSERT_TRUE(CreateRegister("@a", kRegInt));
  EXPECT_TRUE(InsertRegister("_a", 5));
  EXPECT_TRUE(InsertRegister("@A", 9));
  EXPECT_EQ(IntRead("_A"), 5);
  EXPECT_EQ(IntRead("@a"), 9);
  EXPECT_EQ(RegisterType("_a"), 0);
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(RegisterTest, CreateRejectsBadRequests) {
  ASSERT_TRUE(CreateRegister("_x", kRegInt));
  struct Case {
    const char* name;
    int32_t regFlg;
    const char* message;
  };
  // Three refusals, each with one report: a name without _ or @, a name already in use even in
  // another case and kind, and a kind flag other than kRegInt or kRegChar.
  const Case cases[] = {
      {"x", kRegInt, "x : 变量名开头必须是_(下划线)或@"},
      {"_X", kRegChar, "InsertRegister : →_x←已被用作变量名"},
      {"_y", 2, "CreateRegister : RegFlg的值不合法"},
  };
  for (const Case& c : cases) {
    env.ClearReports();
    EXPECT_FALSE(CreateRegister(c.name, c.regFlg)) << c.name;
    const auto reports = env.Reports();
    ASSERT_EQ(reports.size(), 1u) << c.name;
    EXPECT_EQ(reports[0], c.message);
  }
  EXPECT_EQ(RegisterType("_y"), -1);
}

TEST_F(RegisterTest, ArrayIndexForms) {
  ASSERT_TRUE(CreateRegister("_arr", kRegInt));
  ASSERT_TRUE(CreateRegister("_i", kRegInt));
  ASSERT_TRUE(CreateRegister("_b", kRegInt));
  for (int i = 0; i < 10; ++i) InsertRegister("_arr[" + std::to_string(i) + "]", 100 + i);
  InsertRegister("_i", 5);
  InsertRegister("_b[1]", 7);
  // Index forms: a literal, a register, none (reads element 0), spaces inside the brackets, a
  // nested indexed register (_b[1] is 7) and a name in another case.
  const std::pair<const char*, int32_t> cases[] = {
      {"_arr[3]", 103},   {"_arr[_i]", 105},    {"_arr", 100},
      {"_arr[ 4 ]", 104}, {"_arr[_b[1]]", 107}, {"_ARR[2]", 102},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(IntRead(name), value) << name;
  EXPECT_TRUE(env.Reports().empty());
}

TEST_F(RegisterTest, IndexOutsideTheRegisterIsReportedAndTouchesNothing) {
  ASSERT_TRUE(CreateRegister("_arr", kRegInt));
  ASSERT_TRUE(CreateRegister("_next", kRegInt));
  const IntTable before = State().game.localInt;
  // Indexes past either end are refused on write and read as -1, each with two reports; the byte
  // compare afterwards proves no slot of the table changed, the neighbouring _next included.
  for (const char* name : {"_arr[100]", "_arr[-1]", "_arr[99999]"}) {
    env.ClearReports();
    EXPECT_FALSE(InsertRegister(name, 77)) << name;
    EXPECT_EQ(IntRead(name), -1) << name;
    EXPECT_EQ(env.Reports().size(), 2u) << name;
  }
  EXPECT_EQ(std::memcmp(&before, &State().game.localInt, sizeof before), 0);
}

// Names that hash to the same first probe, found by trying names.
std::vector<std::string> CollidingNames(int count) {
  std::vector<std::string> names;
  const int target = RegisterHash("_c0", kIntSlots);
  // Tries at most 200000 names, so fewer than count may come back; callers assert the size.
  for (int i = 0; names.size() < static_cast<size_t>(count) && i < 200000; ++i) {
    const std::string name = "_c" + std::to_string(i);
    if (RegisterHash(name, kIntSlots) == target) names.push_back(name);
  }
  return names;
}

// Saves store the tables slot by slot, so the slots themselves are fixed. Worked by hand, "_a" in
// the Int table: h = 95 - 32 = 63, then 63 * 96 + 97 - 32 = 6113 = 6 * 997 + 131, so h = 131;
// probe 1 lands on 1 * (131 + 0 + 1) = 132. "_pi" also hashes to 131; after the miss on 132 its
// second hash is d = 95 - 19 = 76, then 76 * 118 + 112 - 19 = 9061 -> 88, then
// 88 * 118 + 105 - 19 = 10470 -> 500, so probe 2 lands on 2 * (131 + 500 + 2) = 1266 -> 269.
TEST_F(RegisterTest, RegistersTakeTheirExactSlots) {
  struct Case {
    const char* name;
    int32_t regFlg;
    int slot;
    const char* why;
  };
  // Created in this order, each into the table the earlier ones filled.
  const Case cases[] = {
      {"_a", kRegInt, 132, "probe 1 is h + 1"},
      {"_pi", kRegInt, 269, "h = 131 as well: probe 2 with the second hash 500"},
      {"_ajm", kRegInt, 62, "h = 131 too: second hash 895, 2 * (131 + 895 + 2) = 2056 -> 62"},
      {"_asn", kRegInt, 0, "h = 996: probe 1 is 997 -> 0"},
      {"_yj", kRegInt, 4, "h = 996: after a miss on slot 0 d = 1, 2 * (996 + 1 + 2) = 1998 -> 4"},
      {"_bfv", kRegInt, 203,
       "h = 996, slots 0 and 4 taken: second hash 398, 3 * (996 + 398 + 3) = 4191 -> 203"},
      {"_sw", kRegInt, 434, "h = 433"},
      {"_2ra", kRegInt, 931,
       "h = 433: the second hash equals the missed slot 434, so d = 434 + '_' = 529; "
       "2 * (433 + 529 + 2) = 1928 -> 931"},
      {"_m0", kRegChar, 3, "Char table: h = 63, 6125 -> 14, 1360 -> 2; probe 1 is 3"},
      {"_n1", kRegChar, 15,
       "h = 2 as well: second hash 76, 9059 -> 38, 4514 -> 52; "
       "2 * (2 + 52 + 2) = 112 -> 15"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CreateRegister(c.name, c.regFlg)) << c.name;
    const int slot = c.regFlg == kRegInt ? RegisterFind(State().game.localInt, c.name)
                                         : RegisterFind(State().game.localChar, c.name);
    EXPECT_EQ(slot, c.slot) << c.name << ": " << c.why;
    const char* stored = c.regFlg == kRegInt ? State().game.localInt.slots[c.slot].name
                                             : State().game.localChar.slots[c.slot].name;
    EXPECT_STREQ(stored, c.name) << c.why;
  }
  // probeLimit holds the most probes any insertion needed: 3 for _bfv in the Int table, 2 for _n1
  // in the Char table.
  EXPECT_EQ(State().game.localInt.probeLimit, 3);
  EXPECT_EQ(State().game.localChar.probeLimit, 2);
}

TEST_F(RegisterTest, DeletedSlotsDoNotHideLaterNamesInTheChain) {
  const auto names = CollidingNames(3);
  ASSERT_EQ(names.size(), 3u);
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(CreateRegister(names[i], kRegInt));
    InsertRegister(names[i], static_cast<int32_t>(i + 1));
  }
  // The three names share a first probe, so they form one chain; deleting its head must not stop
  // lookups of the other two, which sit further along it.
  ASSERT_TRUE(DeleteRegister(names[0]));
  EXPECT_EQ(IntRead(names[1]), 2);
  EXPECT_EQ(IntRead(names[2]), 3);
  EXPECT_EQ(RegisterType(names[0]), -1);
  // The hole is reused by the next insertion.
  const int hole = RegisterInsertSlot(State().game.localInt, names[0]);
  ASSERT_TRUE(CreateRegister(names[0], kRegInt));
  EXPECT_EQ(RegisterFind(State().game.localInt, names[0]), hole);
}

TEST_F(RegisterTest, TablesReportWhenFull) {
  int created = 0;
  // Creates char registers until the first refusal; only that refusal is reported, and every name
  // created before it must still resolve as char.
  for (int i = 0; i < kCharSlots + 10; ++i) {
    if (!CreateRegister("_t" + std::to_string(i), kRegChar)) break;
    ++created;
  }
  ASSERT_LE(created, kCharSlots);
  const auto reports = env.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "CreateRegister : Char变量数量已达上限\n请用RegisterDelete指令删除Char变量");
  // Every register created is still found.
  for (int i = 0; i < created; ++i) EXPECT_EQ(RegisterType("_t" + std::to_string(i)), 1);
}

TEST_F(RegisterTest, NamesWithHighBytesStayInsideTheTable) {
  // A name built from bytes above 0x7F must hash to a slot in range and read back its value.
  const std::string name = "_\xB0\xA1\xC4\xE3";
  ASSERT_TRUE(CreateRegister(name, kRegInt));
  InsertRegister(name, 12);
  EXPECT_EQ(IntRead(name), 12);
}

TEST_F(RegisterTest, CharValuesAndLimits) {
  ASSERT_TRUE(CreateRegister("_s", kRegChar));
  ASSERT_TRUE(CreateRegister("@s", kRegChar));
  // A char value of 254 bytes is kept whole; 255 bytes is refused and the old value stays. Reading
  // an undeclared name fails with a report under either prefix.
  EXPECT_TRUE(InsertRegister("_s", 0, std::string(254, 'a')));
  std::string out;
  ASSERT_TRUE(CharRead("_s", &out));
  EXPECT_EQ(out, std::string(254, 'a'));
  EXPECT_FALSE(InsertRegister("_s", 0, std::string(255, 'b')));
  ASSERT_TRUE(CharRead("_s", &out));
  EXPECT_EQ(out, std::string(254, 'a'));
  EXPECT_TRUE(InsertRegister("@s", 0, "global"));
  ASSERT_TRUE(CharRead("@S", &out));
  EXPECT_EQ(out, "global");
  env.ClearReports();
  EXPECT_FALSE(CharRead("@none", &out));
  EXPECT_FALSE(CharRead("_none", &out));
  EXPECT_EQ(env.Reports(),
            (std::vector<std::string>{"@none未声明为本地Char变量", "_none未声明为本地Char变量"}));
}

TEST_F(RegisterTest, DeleteMessages) {
  // A name without a prefix gives two reports: one for the name itself and one for the failed
  // delete.
  EXPECT_FALSE(DeleteRegister("abc"));
  EXPECT_EQ(env.Reports(),
            (std::vector<std::string>{"abc : 不是变量", "DeleteRegister : 找不到名为abc的变量"}));
}

TEST_F(RegisterTest, SystemVariables) {
  GlobalSettings& gl = State().global.settings;
  GameSwitches& g = State().game.switches;
  gl.mesSpeed = 50;
  gl.optionNum[3] = 33;
  g.localOptionNum[7] = 77;
  struct Read {
    const char* name;
    int32_t value;
  };
  // Names after : match without regard to case; a trailing number picks an array element, while a
  // missing or non-numeric number, or a char variable read as int, reads -1.
  for (const Read& r :
       {Read{":mesSPEED", 50}, Read{":OptionNum3", 33}, Read{":LocalOptionNum7", 77},
        Read{":OptionNum", -1}, Read{":OptionNumX", -1}, Read{":NamePrefix", -1}}) {
    EXPECT_EQ(IntRead(r.name), r.value) << r.name;
  }
  env.ClearReports();
  // :MesSpeed can be read but not written through InsertRegister, and the refusal leaves the
  // setting unchanged.
  EXPECT_FALSE(InsertRegister(":MesSpeed", 10));
  EXPECT_EQ(env.Reports(),
            (std::vector<std::string>{"InsertRegister : 找不到名为:MesSpeed的变量"}));
  EXPECT_EQ(gl.mesSpeed, 50);
  // These flag variables store a nonzero value as 1: here 5 and 3 both read back as 1.
  EXPECT_TRUE(InsertRegister(":AutoIntLayer", 5));
  EXPECT_EQ(g.autoIntLayer, 1);
  EXPECT_TRUE(InsertRegister(":IntLayerStop", 3));
  EXPECT_EQ(g.intLayerStop, 1);
  EXPECT_TRUE(InsertRegister(":NamePrefix", 0, "\xA1\xBE"));
  std::string out;
  ASSERT_TRUE(CharRead(":nameprefix", &out));
  EXPECT_EQ(out, "\xA1\xBE");
  // RegisterType knows :SkipFlg as int and :NameSuffix as char but gives -1 for :MesSpeed, even
  // though IntRead can read it.
  EXPECT_EQ(RegisterType(":SkipFlg"), 0);
  EXPECT_EQ(RegisterType(":NameSuffix"), 1);
  EXPECT_EQ(RegisterType(":MesSpeed"), -1);
}

TEST_F(RegisterTest, BoundSystemVariablesUseTheOwnersField) {
  int32_t owned = 61;
  // Binding points a system name at the caller's int, so reads follow that field; the setting's
  // own field is bound back before owned goes out of scope, and an unknown name cannot be bound.
  ASSERT_TRUE(BindSystemVariable(":MesSpeed", &owned));
  EXPECT_EQ(IntRead(":messpeed"), 61);
  ASSERT_TRUE(BindSystemVariable(":MesSpeed", &State().global.settings.mesSpeed));
  EXPECT_FALSE(BindSystemVariable(":Unknown", &owned));
}

TEST_F(RegisterTest, ClearingLocalsKeepsGlobals) {
  ASSERT_TRUE(CreateRegister("_l", kRegInt));
  ASSERT_TRUE(CreateRegister("@k", kRegInt));
  InsertRegister("@k", 8);
  // ClearLocalRegisters drops the _ name, so _l can be created again, and keeps @k with its value.
  ClearLocalRegisters();
  EXPECT_EQ(RegisterType("_l"), -1);
  EXPECT_EQ(IntRead("@k"), 8);
  EXPECT_TRUE(CreateRegister("_l", kRegInt));
}

}  // namespace
}  // namespace nivar::script
