// The view drawn headless: every page, confirmation and set-up dialog for a few frames without
// an ImGui error, and the font texts covering what the model shows.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "config/config_view.h"
#include "config_fake_services.h"

namespace nivar::config {
namespace {

class ConfigViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(440, 356);
    io.IniFilename = nullptr;
    unsigned char* pixels;
    int w, h;
    io.Fonts->AddFontDefault();
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  void TearDown() override { ImGui::DestroyContext(); }

  bool Frame(ConfigModel& m) {
    ImGui::NewFrame();
    ImGui::SetNextWindowSize(ImVec2(440, 356));
    ImGui::Begin("System Config");
    const bool open = DrawConfigView(m);
    ImGui::End();
    ImGui::Render();
    return open;
  }

  testing::FakeServices fake_;
};

TEST_F(ConfigViewTest, DrawsEveryPageAndDialog) {
  ConfigModel m(fake_);
  std::string error;
  for (int page = 0; page < kConfigPages; ++page) {
    ASSERT_TRUE(m.SetPage(page));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Frame(m));
  }
  // The tab bar follows the model and keeps it (no click changes the page by itself).
  EXPECT_EQ(m.Page(), kConfigPages - 1);
  m.PressDeleteSaves();
  for (int i = 0; i < 3; ++i) Frame(m);
  m.Answer(false);
  m.PressManualSetup();
  m.Answer(true);
  for (int i = 0; i < 3; ++i) Frame(m);
  m.performance().CloseManual();
  m.PressCancel();
  EXPECT_FALSE(Frame(m));
}

TEST(ConfigViewTexts, CoverTheModelsTexts) {
  const std::vector<std::string> texts = ConfigViewTexts();
  const auto has = [&texts](std::string_view t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  };
  for (std::string_view t : {kNoInternet, kVersionText, kTextTestString, kPerformanceQuestion,
                             std::string_view("确定要将Config的设定初始化么？"),
                             std::string_view("画面设定"), std::string_view("运行环境")})
    EXPECT_TRUE(has(t)) << t;
}

}  // namespace
}  // namespace nivar::config
