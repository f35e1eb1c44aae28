// The settings read from and written to the running engine: the live owners and the global block,
// the clamping of a loaded save, the reset and what it must leave alone, and OK and Cancel of the
// window reaching (or not reaching) the live settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "config/config_live_services.h"
#include "config/config_model.h"
#include "config/config_values.h"
#include "core/locks.h"
#include "core/user_settings.h"
#include "save/global_block.h"
#include "save/save_state.h"
#include "script/engine_state.h"
#include "sound/sound_state.h"

namespace nivar::config {
namespace {

// Points the save hooks' shell fields at four fixture integers so that StoreLiveConfig writes into
// them, and resets the global block, user, script and sound settings to known values; TearDown
// puts the hooks back so no later test writes into a destroyed fixture.
class LiveConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedShell_ = save::Hooks().shell;
    frameRateMode_ = 2;
    fullScreen_ = 0;
    cursorKind_ = 2;
    keyboardCursorMode_ = 0;
    save::Hooks().shell = {&frameRateMode_, &fullScreen_, &cursorKind_, &keyboardCursorMode_};
    std::memset(static_cast<void*>(save::Saves().global), 0, sizeof(save::GlobalBlock));
    Settings() = UserSettings{};
    script::State().global.settings = script::GlobalSettings{};
    // The script's message speed starts at 50, which Cancel must leave in place in the last test.
    script::State().global.settings.mesSpeed = 50;
    sound::Sound().soundEnabled = 1;
    sound::Sound().operationMode = 2;
  }
  void TearDown() override { save::Hooks().shell = savedShell_; }

  // Written by the store through the hook pointers and read directly by the checks.
  int32_t frameRateMode_, fullScreen_, cursorKind_, keyboardCursorMode_;

 private:
  save::ShellSettingFields savedShell_;
};

TEST_F(LiveConfigTest, StoreReachesEveryOwnerAndTheBlockClamped) {
  ConfigValues v = LoadLiveConfig();
  // Out-of-range edits: 130 and 101 must come out as 100, −4 as 0, and page 9 as 6, the last page.
  v.mesSpeed = 130;
  v.skipWait = -4;
  v.musicVolume = 40;
  v.voiceVolume = 101;
  v.frameRateMode = 0;
  v.fullScreen = 1;
  v.cursorKind = 1;
  v.keyboardCursorMode = 1;
  v.soundEnabled = 0;
  v.soundOperationMode = 1;
  v.selectEndFlg = 1;
  v.configPage = 9;
  v.voiceCount = 2;
  v.voiceSwitches[1] = 0;
  // One store reaches the script settings, the user settings, the hooked shell fields, the sound
  // state and the global block.
  StoreLiveConfig(v);
  EXPECT_EQ(script::State().global.settings.mesSpeed, 100);  // what the message window reads
  EXPECT_EQ(script::State().global.settings.selectEndFlg, 1);
  EXPECT_EQ(Settings().skipWait, 0);
  EXPECT_EQ(Settings().musicVolume, 40);  // what the sound instructions play at
  EXPECT_EQ(Settings().voiceVolume, 100);
  EXPECT_EQ(Settings().voiceCount, 2);
  EXPECT_EQ(Settings().voiceOn[1], 0);
  EXPECT_EQ(frameRateMode_, 0);
  EXPECT_EQ(fullScreen_, 1);
  EXPECT_EQ(cursorKind_, 1);
  EXPECT_EQ(keyboardCursorMode_, 1);
  EXPECT_EQ(sound::Sound().soundEnabled.load(), 0);
  EXPECT_EQ(sound::Sound().operationMode.load(), 1);
  const save::GlobalBlock& b = save::Global();
  EXPECT_EQ(b.mesSpeed, 100);
  EXPECT_EQ(b.musicVolume, 40);
  EXPECT_EQ(b.soundEnabled, 0);
  EXPECT_EQ(b.configPage, 6);
  EXPECT_EQ(b.voiceSwitches[1], 0);

  // Reading back gives the clamped values, not the edits.
  const ConfigValues back = LoadLiveConfig();
  EXPECT_EQ(back.mesSpeed, 100);
  EXPECT_EQ(back.skipWait, 0);
  EXPECT_EQ(back.fullScreen, 1);
  EXPECT_EQ(back.soundEnabled, 0);
  EXPECT_EQ(back.voiceSwitches[1], 0);
}

TEST_F(LiveConfigTest, ResetRestoresTheDefaultsAndLeavesProgressAlone) {
  save::GlobalBlock& b = save::Global();
  const float mhz = 1800.0f;
  std::memcpy(b.processor.data() + platform::processor_offsets::kClockMhz, &mhz, sizeof mhz);
  b.processor[platform::processor_offsets::kSse] = 1;
  b.processor[platform::processor_offsets::kHasCpuid] = 1;
  // A copy of the processor record, compared whole after the reset.
  const platform::ProcessorRecord processor = b.processor;
  b.optionNum[3] = 7;
  b.gameCount = 4;
  b.systemMenuFlg = 1;
  b.readFlags[10] = 1;
  b.lastSavedSlot = 12;
  b.confirmSlotActions = 0;
  b.rightClickScreen = 4;
  Settings().transitionTimes[5] = 33;
  ConfigValues v = LoadLiveConfig();
  v.mesSpeed = 3;
  v.autoSpeed = 4;
  v.musicVolume = 5;
  v.cursorKind = 0;
  v.fadeIn = 0;
  v.soundEnabled = 0;
  v.configPage = 5;
  v.voiceSwitches[0] = 0;
  // Non-default edits are stored first, so each default below shows that the reset really wrote
  // it.
  StoreLiveConfig(v);

  ResetLiveConfig();
  const ConfigValues r = LoadLiveConfig();
  EXPECT_EQ(r.mesSpeed, 50);
  EXPECT_EQ(r.autoSpeed, 60);
  EXPECT_EQ(r.skipWait, 99);
  EXPECT_EQ(r.musicVolume, 90);
  EXPECT_EQ(r.cursorKind, 2);
  EXPECT_EQ(r.fadeIn, 1);
  EXPECT_EQ(r.soundEnabled, 1);
  EXPECT_EQ(r.configPage, 0);
  EXPECT_EQ(r.frameRateMode, 1);  // below 2100 MHz
  EXPECT_EQ(r.soundOperationMode, 2);
  EXPECT_EQ(r.voiceSwitches[0], 1);
  // Slot-related block entries are reset to their own defaults (−1, 1 and 3) along with the
  // preferences.
  EXPECT_EQ(b.lastSavedSlot, -1);
  EXPECT_EQ(b.confirmSlotActions, 1);
  EXPECT_EQ(b.rightClickScreen, 3);
  // Not preferences: untouched.
  EXPECT_EQ(Settings().transitionTimes[5], 33);
  EXPECT_EQ(b.optionNum[3], 7);
  EXPECT_EQ(b.gameCount, 4);
  EXPECT_EQ(b.systemMenuFlg, 1);
  EXPECT_EQ(b.readFlags[10], 1);
  EXPECT_EQ(b.processor, processor);
}

TEST(ConfigDefaults, EverySettingsDefault) {
  ConfigValues current{};
  current.transitionTimes[2] = 8;
  std::fill(std::begin(current.voiceSwitches), std::end(current.voiceSwitches), 0);
  // The current values supply what the defaults keep (the transition times) and what they must
  // override (the voice switches, all 0 here).
  const ConfigValues d = DefaultConfigValues(current, {2100.0f, false, 1, 99});
  // Each check becomes 0 or 1, so a failure reports its index rather than two values.
  const int32_t expected[] = {d.configPage == 0,
                              d.frameRateMode == 2,
                              d.effectSpeedFlg == 2,
                              d.fullScreen == 0,
                              d.cursorKind == 2,
                              d.mesSpeed == 50,
                              d.skipWait == 99,
                              d.skipReadAutomatically == 0,
                              d.skipUnread == 0,
                              d.selectEndFlg == 0,
                              d.autoSpeed == 60,
                              d.voiceTextInStep == 1,
                              d.autoWaitsForVoice == 1,
                              d.readTextColour == 1,
                              d.rightClickAction == 1,
                              d.keyboardCursorMode == 0,
                              d.fontChoice == 0,
                              d.fadeIn == 1,
                              d.clickStopsVoice == 1,
                              d.mouseAutoMoveFlg == 1,
                              d.soundEnabled == 1,
                              d.musicVolume == 90,
                              d.effectVolume == 90,
                              d.voiceVolume == 90,
                              d.movieVolume == 90,
                              d.soundOperationMode == 1,
                              d.useSse == 0,
                              d.hideFrameWhileSkipping == 0,
                              d.waitForVerticalSync == 0,
                              d.noEffectsOnClick == 0,
                              d.voiceCount == kVoiceSwitches,
                              d.voiceSwitches[10] == 1,
                              d.transitionTimes[2] == 8};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_TRUE(expected[i]) << "check " << i;
  // The frame-rate default changes from 1 to 2 at 2100 MHz: 2099.9 gives 1, and 2100 gives 2.
  EXPECT_EQ(DefaultConfigValues(current, {2099.9f, true, 2, 0}).frameRateMode, 1);
}

// The window over the live services: OK puts the edits into the running engine, Cancel leaves
// it as it was.
TEST_F(LiveConfigTest, WindowOkReachesTheEngineAndCancelDoesNot) {
  for (const bool ok : {true, false}) {
    // The manual TearDown and SetUp give each round a fresh engine state.
    TearDown();
    SetUp();
    LiveConfigServices live;
    ConfigModel m(live);
    std::string error;
    ASSERT_TRUE(m.Set("mesSpeed", 75, &error));
    ASSERT_TRUE(m.Set("musicVolume", 20, &error));
    ASSERT_TRUE(m.Set("keyboardCursorMode", 1, &error));
    ASSERT_TRUE(m.SetPage(3));
    if (ok)
      m.PressOk();
    else
      m.PressCancel();
    EXPECT_EQ(script::State().global.settings.mesSpeed, ok ? 75 : 50);
    EXPECT_EQ(Settings().musicVolume, ok ? 20 : 90);
    EXPECT_EQ(keyboardCursorMode_, ok ? 1 : 0);
    // The page is stored at once in both rounds, so Cancel still finds 3.
    EXPECT_EQ(save::Global().configPage, 3);
  }
}

}  // namespace
}  // namespace nivar::config
