// A small live engine for the debugging window: planes of a tiny window, cleared register
// tables and threads, a manual clock and recorded message boxes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/processor.h"
#include "save/save_state.h"
#include "script/engine_state.h"
#include "sound/sound.h"

namespace nivar::config::testing {

class DebugWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMessageBoxes(&boxes_);
    platform::SetClock(&clock_);
    script::ScriptEngineState& s = script::State();
    // Zeroing the game and global tables clears registers and thread data left by an earlier test;
    // resetting the running flags makes every thread line read as ended.
    std::memset(&s.game, 0, sizeof s.game);
    std::memset(&s.global, 0, sizeof s.global);
    for (auto& slot : s.slots) slot.running.Reset();
    sound::WriteChannelRecords({});
    // SSE starts on, so the memory test times both copies unless a test calls SetSse(false).
    SetSse(true);
    // Three planes and one flip plane; a test that needs more calls UsePlanes again, as the info
    // selection test does with 40 and 2.
    UsePlanes(3, 1);
    graphics::GraphicsState& g = graphics::Graphics();
    for (auto& name : g.wndNames) name.fill(0);
    g.display = {};
  }

  void TearDown() override {
    // The hooks are set back to nullptr because boxes_ and clock_ are destroyed with the fixture.
    for (auto& slot : script::State().slots) slot.running.Reset();
    graphics::ReleasePlanes();
    platform::SetClock(nullptr);
    platform::SetMessageBoxes(nullptr);
  }

  // Planes of a 16 x 12 window, MaxLayer 4 and two children shown per layer.
  static void UsePlanes(int maxPlane, int maxFlipPlane) {
    graphics::PlaneConfig c;
    c.screenWidth = c.windowWidth = c.displayWidth = 16;
    c.screenHeight = c.windowHeight = c.displayHeight = 12;
    c.lastWidth = 8;
    c.lastHeight = 6;
    c.maxPlane = maxPlane;
    c.maxFlipPlane = maxFlipPlane;
    c.maxLayer = 4;
    c.maxChildLayer = 2;
    // An ASSERT in a void helper returns only from the helper; the calling test records the
    // failure and goes on.
    ASSERT_TRUE(graphics::CreatePlanes(c));
  }

  static void SetSse(bool on) {
    platform::ProcessorRecord& r = save::Saves().global->processor;
    r[platform::processor_offsets::kSse] = on ? 1 : 0;
  }

  // Texts of the message boxes shown since SetUp, in the order they appeared.
  std::vector<std::string> Reports() {
    std::vector<std::string> texts;
    for (const platform::BoxRequest& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }

  // Starts at 1000 ms and is reachable from tests, so one that installs its own clock can put this
  // one back.
  platform::ManualClock clock_{1000};

 private:
  platform::RecordedMessageBoxes boxes_;
};

}  // namespace nivar::config::testing
