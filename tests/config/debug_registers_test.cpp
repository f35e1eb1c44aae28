// The register areas: lists, selection, the set, show and create buttons against the live
// register tables.
#include <algorithm>
#include <string>
#include <vector>

#include "config/debug_fixture.h"
#include "config/debug_model.h"
#include "script/registers.h"

namespace nivar::config::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Returns the register's stored bytes; a failed read records a test failure and yields whatever
// out holds.
std::string Char(const std::string& name) {
  std::string out;
  EXPECT_TRUE(script::CharRead(name, &out));
  return out;
}

// With no registers every selection is -1, no press changes a box, and no message box is shown.
TEST_F(DebugWindowTest, EmptyTablesGiveEmptyListsAndButtonsDoNothing) {
  DebugModel m;
  for (DebugList list : {DebugList::kLocalInt, DebugList::kLocalChar, DebugList::kGlobalInt,
                         DebugList::kGlobalChar}) {
    EXPECT_THAT(m.Lines(list), IsEmpty());
    EXPECT_EQ(m.Selection(list), -1);
  }
  m.SetBox(DebugBox::kLocalIntIndex, "0");
  m.SetBox(DebugBox::kLocalIntValue, "5");
  m.SetBox(DebugBox::kLocalCharValue, "text");
  m.Select(DebugList::kLocalInt, 0);
  for (DebugButton b :
       {DebugButton::kLocalIntSet, DebugButton::kLocalIntShow, DebugButton::kLocalCharSet,
        DebugButton::kGlobalIntSet, DebugButton::kGlobalCharSet}) {
    m.Press(b);
  }
  EXPECT_EQ(m.Box(DebugBox::kLocalIntValue), "5");
  EXPECT_THAT(Reports(), IsEmpty());
}

// Name order: "_a" before "_ab" before "_b", and the byte 0xB0 after all of them because bytes
// compare unsigned. The global char names are made with type 1, which the create tests show to be
// kRegChar.
TEST_F(DebugWindowTest, ListsSortByUnsignedBytesExceptGlobalChar) {
  // 0xB0A1 is a GBK character: its lead byte sorts after every ASCII byte.
  for (const char* name : {"_b", "_\xB0\xA1", "_ab", "_a"}) {
    ASSERT_TRUE(script::CreateRegister(name, script::kRegInt));
  }
  ASSERT_TRUE(script::CreateRegister("@zz", script::kRegInt));
  ASSERT_TRUE(script::CreateRegister("@a", script::kRegInt));
  const std::vector<std::string> globals = {"@c", "@b", "@a2", "@d"};
  for (const std::string& name : globals) ASSERT_TRUE(script::CreateRegister(name, 1));

  DebugModel m;
  EXPECT_THAT(m.Lines(DebugList::kLocalInt), ElementsAre("_a", "_ab", "_b", "_\u554A"));
  EXPECT_THAT(m.Lines(DebugList::kGlobalInt), ElementsAre("@a", "@zz"));
  // Table order is the hash order, which these names do not share with sorted order.
  std::vector<std::string> tableOrder;
  for (const script::CharRegister& r : script::State().global.globalChar.slots) {
    if (r.used) tableOrder.emplace_back(r.name);
  }
  // The list is checked against table order only after this shows that table order differs from
  // sorted order.
  ASSERT_FALSE(std::is_sorted(tableOrder.begin(), tableOrder.end()));
  EXPECT_EQ(m.Lines(DebugList::kGlobalChar), tableOrder);
}

// Create updates the lists at once, without a Fill: sorted for local char, in table order for
// global char.
TEST_F(DebugWindowTest, CreateListsCharNamesSortedLocallyAndInTableOrderGlobally) {
  ASSERT_TRUE(script::CreateRegister("_m", script::kRegChar));
  ASSERT_TRUE(script::CreateRegister("@m", script::kRegChar));
  DebugModel m;
  m.SetBox(DebugBox::kRegisterName, "_a");
  m.SetBox(DebugBox::kRegisterType, "1");
  m.Press(DebugButton::kCreate);
  EXPECT_THAT(m.Lines(DebugList::kLocalChar), ElementsAre("_a", "_m"));

  m.SetBox(DebugBox::kRegisterName, "@a");
  m.Press(DebugButton::kCreate);
  std::vector<std::string> tableOrder;
  for (const script::CharRegister& r : script::State().global.globalChar.slots) {
    if (r.used) tableOrder.emplace_back(r.name);
  }
  EXPECT_THAT(tableOrder, ::testing::UnorderedElementsAre("@a", "@m"));
  EXPECT_EQ(m.Lines(DebugList::kGlobalChar), tableOrder);
  EXPECT_EQ(script::RegisterType("_a"), script::kRegChar);
}

// The type box is read like ParseLeadingInt: "  +1x" gives 1 and "abc" gives 0. An empty type box
// or an empty name creates nothing and shows no box.
TEST_F(DebugWindowTest, CreateReadsTheTypeAsALeadingNumber) {
  struct Case {
    const char* name;
    const char* type;
    int expectedType;  // -1: nothing created
  } cases[] = {
      {"_t1", "1", script::kRegChar},
      {"_t2", "  +1x", script::kRegChar},
      {"_t3", "abc", script::kRegInt},
      {"_t4", "0", script::kRegInt},
      {"_t5", "-1", -1},
      {"_t6", "", -1},
      {"", "1", -1},
  };
  DebugModel m;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.type);
    m.SetBox(DebugBox::kRegisterName, c.name);
    m.SetBox(DebugBox::kRegisterType, c.type);
    m.Press(DebugButton::kCreate);
    // An empty name cannot be looked up, so for that case only the report list below shows that
    // nothing was created.
    if (*c.name) {
      EXPECT_EQ(script::RegisterType(c.name), c.expectedType);
    }
  }
  // Only "-1" reaches CreateRegister with an unusable type; it reports that itself.
  EXPECT_THAT(Reports(), ElementsAre("CreateRegister : RegFlg的值不合法"));
}

// A character outside GBK refuses the whole name; "_?" checks that no replacement character was
// stored either.
TEST_F(DebugWindowTest, CreateRefusesNamesThatGbkCannotHold) {
  DebugModel m;
  m.SetBox(DebugBox::kRegisterName, "_\U0001F600");
  m.SetBox(DebugBox::kRegisterType, "0");
  m.Press(DebugButton::kCreate);
  EXPECT_THAT(m.Lines(DebugList::kLocalInt), IsEmpty());
  EXPECT_EQ(script::RegisterType("_?"), -1);

  // A Chinese name is stored in GBK and listed in UTF-8.
  m.SetBox(DebugBox::kRegisterName, "_啊");
  m.Press(DebugButton::kCreate);
  EXPECT_EQ(script::RegisterType("_\xB0\xA1"), script::kRegInt);
  EXPECT_THAT(m.Lines(DebugList::kLocalInt), ElementsAre("_啊"));
}

// Selection writes element 0 into the value box and resets the index box to "0", whatever was
// typed there.
TEST_F(DebugWindowTest, SelectingAnIntShowsElementZeroAndShowReadsTheIndex) {
  ASSERT_TRUE(script::CreateRegister("_x", script::kRegInt));
  ASSERT_TRUE(script::InsertRegister("_x[0]", -7));
  ASSERT_TRUE(script::InsertRegister("_x[5]", 55));
  DebugModel m;
  m.SetBox(DebugBox::kLocalIntIndex, "9");
  m.Select(DebugList::kLocalInt, 0);
  EXPECT_EQ(m.Box(DebugBox::kLocalIntValue), "-7");
  EXPECT_EQ(m.Box(DebugBox::kLocalIntIndex), "0");

  m.SetBox(DebugBox::kLocalIntIndex, "5");
  m.Press(DebugButton::kLocalIntShow);
  EXPECT_EQ(m.Box(DebugBox::kLocalIntValue), "55");

  // Show wants a number in the value box although it does not use it.
  m.SetBox(DebugBox::kLocalIntValue, "x");
  m.SetBox(DebugBox::kLocalIntIndex, "0");
  m.Press(DebugButton::kLocalIntShow);
  // Because "x" is not a number, Show does nothing and the typed value stays.
  EXPECT_EQ(m.Box(DebugBox::kLocalIntValue), "x");
}

// Each case refills every element with 1234 and then counts the changed ones, so a valid Set
// changes exactly one. Indexes 0 to 99 are taken; blanks around the number and a plus sign are
// allowed; 2147483648 is past int32 and refused, while -2147483648 fits.
TEST_F(DebugWindowTest, IntSetWritesTheLiveRegisterOnlyForValidNumbers) {
  ASSERT_TRUE(script::CreateRegister("@g", script::kRegInt));
  DebugModel m;
  m.Select(DebugList::kGlobalInt, 0);
  struct Case {
    const char* index;
    const char* value;
    bool acts;
  } cases[] = {
      {"7", "42", true},          {"99", "-3", true},         {" 3 ", "+8", true},
      {"-1", "1", false},         {"100", "1", false},        {"5a", "1", false},
      {"", "1", false},           {"4", "2147483648", false}, {"4", "", false},
      {"4", "-2147483648", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.index) + " / " + c.value);
    for (int i = 0; i < script::kRegisterValues; ++i) {
      ASSERT_TRUE(script::InsertRegister("@g[" + std::to_string(i) + "]", 1234));
    }
    m.SetBox(DebugBox::kGlobalIntIndex, c.index);
    m.SetBox(DebugBox::kGlobalIntValue, c.value);
    m.Press(DebugButton::kGlobalIntSet);
    int changed = 0;
    for (int i = 0; i < script::kRegisterValues; ++i) {
      if (script::IntRead("@g[" + std::to_string(i) + "]") != 1234) ++changed;
    }
    EXPECT_EQ(changed, c.acts ? 1 : 0);
    if (c.acts) {
      EXPECT_EQ(script::IntRead("@g[" + std::to_string(std::stoi(c.index)) + "]"),
                std::stoi(c.value));
    }
  }
  EXPECT_THAT(Reports(), IsEmpty());
}

// The limit is 254 bytes after conversion to GBK: the last case types 255 UTF-8 bytes ("啊" takes
// 3), but they become 254 GBK bytes and are taken.
TEST_F(DebugWindowTest, CharSetStoresGbkTextWithinItsLimit) {
  ASSERT_TRUE(script::CreateRegister("_s", script::kRegChar));
  ASSERT_TRUE(script::InsertRegister("_s", 0, std::string_view("old")));
  DebugModel m;
  m.Select(DebugList::kLocalChar, 0);
  EXPECT_EQ(m.Box(DebugBox::kLocalCharValue), "old");

  struct Case {
    std::string typed;
    std::string stored;  // GBK after the press
  } cases[] = {
      {"你好", "\xC4\xE3\xBA\xC3"},
      {"", "\xC4\xE3\xBA\xC3"},                        // empty: nothing
      {"a\U0001F600", "\xC4\xE3\xBA\xC3"},             // not in GBK: nothing
      {std::string(254, 'x'), std::string(254, 'x')},  // 254 bytes: taken
      {std::string(255, 'y'), std::string(254, 'x')},  // 255 bytes: refused
      {"啊" + std::string(252, 'z'), "\xB0\xA1" + std::string(252, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.size());
    m.SetBox(DebugBox::kLocalCharValue, c.typed);
    m.Press(DebugButton::kLocalCharSet);
    EXPECT_EQ(Char("_s"), c.stored);
  }
}

TEST_F(DebugWindowTest, SetButtonsNeedASelection) {
  ASSERT_TRUE(script::CreateRegister("_x", script::kRegInt));
  ASSERT_TRUE(script::CreateRegister("@s", script::kRegChar));
  DebugModel m;
  m.SetBox(DebugBox::kLocalIntIndex, "1");
  m.SetBox(DebugBox::kLocalIntValue, "9");
  m.Press(DebugButton::kLocalIntSet);
  m.SetBox(DebugBox::kGlobalCharValue, "v");
  m.Press(DebugButton::kGlobalCharSet);
  EXPECT_EQ(script::IntRead("_x[1]"), 0);
  EXPECT_EQ(Char("@s"), "");

  m.Select(DebugList::kGlobalChar, 0);
  m.SetBox(DebugBox::kGlobalCharValue, "v");
  m.Press(DebugButton::kGlobalCharSet);
  EXPECT_EQ(Char("@s"), "v");
}

TEST_F(DebugWindowTest, SelectionRereadsTheRegisterNow) {
  ASSERT_TRUE(script::CreateRegister("_x", script::kRegInt));
  DebugModel m;
  // The value is written after the model was built; selecting reads 77 live and does not use a
  // copy taken at construction.
  ASSERT_TRUE(script::InsertRegister("_x[0]", 77));
  m.Select(DebugList::kLocalInt, 0);
  EXPECT_EQ(m.Box(DebugBox::kLocalIntValue), "77");
}

TEST_F(DebugWindowTest, ADeletedRegisterShowsWhatTheReadYields) {
  ASSERT_TRUE(script::CreateRegister("_gone", script::kRegInt));
  DebugModel m;
  ASSERT_TRUE(script::DeleteRegister("_gone"));
  m.Select(DebugList::kLocalInt, 0);
  EXPECT_EQ(m.Box(DebugBox::kLocalIntValue), "-1");
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(DebugWindowTest, CommandsDriveTheHandlers) {
  ASSERT_TRUE(script::CreateRegister("_x", script::kRegInt));
  DebugModel m;
  std::string error;
  // Each command is a verb, a target and arguments; "type" joins the remaining words with a space,
  // which gives "two words".
  const std::vector<std::vector<std::string>> script = {
      {"select", "localInt", "0"},
      {"type", "localIntIndex", "3"},
      {"type", "localIntValue", "21"},
      {"press", "localIntSet"},
      {"type", "registerName", "_text"},
      {"type", "registerType", "1"},
      {"press", "create"},
      {"select", "localChar", "0"},
      {"type", "localCharValue", "two", "words"},
      {"press", "localCharSet"},
  };
  for (const auto& words : script) ASSERT_TRUE(m.Command(words, &error)) << error;
  EXPECT_EQ(script::IntRead("_x[3]"), 21);
  EXPECT_EQ(Char("_text"), "two words");
  EXPECT_FALSE(m.Closed());
  ASSERT_TRUE(m.Command({"press", "close"}, &error));
  EXPECT_TRUE(m.Closed());
}

TEST_F(DebugWindowTest, UnknownCommandsAreRefusedWithAReason) {
  DebugModel m;
  // Command returns false and writes the reason into error; a known verb with too few words gets
  // its usage line.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "empty debug window command"},
      {{"jump"}, "unknown debug window command \"jump\""},
      {{"select", "stack", "0"}, "unknown list \"stack\""},
      {{"select", "info", "x"}, "line \"x\" is not a number"},
      {{"select", "info"}, "usage: select <list> <line>"},
      {{"type", "nameBox", "a"}, "unknown box \"nameBox\""},
      {{"press", "fire"}, "unknown button \"fire\""},
      {{"press"}, "usage: press <button>"},
  };
  for (const auto& [words, expected] : cases) {
    std::string error;
    EXPECT_FALSE(m.Command(words, &error));
    EXPECT_EQ(error, expected);
  }
  EXPECT_FALSE(m.Closed());
}

}  // namespace
}  // namespace nivar::config::testing
