#include "monkey_input.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/input_script.h"

namespace nivar::monkey {
namespace {

using Kind = platform::DisplayEvent::Kind;

// The monkey's input is a valid input file whose events stay on the screen and within the play,
// the same for the same seed, and uses every kind of event over a longer play.
TEST(MonkeyInput, AValidRepeatableFileOfEveryKindOfEvent) {
  const MonkeyPlan plan{7, 120, 320, 200};
  const std::string text = MonkeyInput(plan);
  EXPECT_EQ(text, MonkeyInput(plan));
  EXPECT_NE(text, MonkeyInput(MonkeyPlan{8, 120, 320, 200}));
  std::vector<platform::TimedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseInputScript(text, &events, &error)) << error;
  std::set<Kind> kinds;
  bool cancelled = false;
  for (const platform::TimedEvent& t : events) {
    kinds.insert(t.event.kind);
    cancelled = cancelled || (t.event.kind == Kind::kCloseRequested && t.event.text == "cancel");
    EXPECT_EQ(t.segment, 0u);
    EXPECT_LT(t.atMs, 125000u);
    if (t.event.kind == Kind::kMouseMove || t.event.kind == Kind::kMouseDown) {
      EXPECT_GE(t.event.x, 0);
      EXPECT_LT(t.event.x, 320);
      EXPECT_GE(t.event.y, 0);
      EXPECT_LT(t.event.y, 200);
    }
  }
  EXPECT_TRUE(cancelled);
  for (Kind k : {Kind::kMouseDown, Kind::kMouseUp, Kind::kMouseMove, Kind::kWheel, Kind::kKeyDown,
                 Kind::kKeyUp, Kind::kFocusLost, Kind::kFocusGained, Kind::kTextInput,
                 Kind::kTextEditing, Kind::kCloseRequested})
    EXPECT_EQ(kinds.count(k), 1u) << static_cast<int>(k);
  // A close the game took would end the play before its time.
  for (const platform::TimedEvent& t : events) {
    if (t.event.kind == Kind::kCloseRequested) {
      EXPECT_EQ(t.event.text, "cancel");
    }
  }
}

}  // namespace
}  // namespace nivar::monkey
