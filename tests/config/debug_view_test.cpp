// The view drawn in a headless ImGui context: frames run over a filled model and stop after
// close.
#include <imgui.h>

#include <algorithm>

#include "config/debug_fixture.h"
#include "config/debug_view.h"
#include "script/registers.h"

namespace nivar::config::testing {
namespace {

class HeadlessImGui {
 public:
  // The font atlas is built before the first NewFrame; with IniFilename null no settings file is
  // written.
  HeadlessImGui() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 640);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~HeadlessImGui() { ImGui::DestroyContext(); }

  // One full frame per call; Begin and End stay paired whatever DrawDebugView returns, and it
  // returns false once the model is closed.
  bool Frame(DebugModel& model) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowSize(ImVec2(720, 640));
    ImGui::Begin("NIVAR Debug");
    const bool open = DrawDebugView(model);
    ImGui::End();
    ImGui::Render();
    return open;
  }
};

TEST_F(DebugWindowTest, ViewDrawsUntilTheModelCloses) {
  ASSERT_TRUE(script::CreateRegister("_x", script::kRegInt));
  graphics::Graphics().layers.live[0].kind = graphics::kLayerMasked;
  DebugModel model;
  HeadlessImGui imgui;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(imgui.Frame(model));
  // A nonzero vertex count shows that the frames drew something.
  EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
  model.Press(DebugButton::kClose);
  EXPECT_FALSE(imgui.Frame(model));
}

TEST(DebugViewTextsTest, CaptionsIncludeEveryButtonAndArea) {
  // The captions come from DebugViewTexts alone, so this test needs no ImGui context.
  const std::vector<std::string> texts = DebugViewTexts();
  for (const char* caption : {"フェイザー砲", "タキオンパルス", "量子魚雷", "光子魚雷", "同化", "S",
                              "TEST", "Local数値レジスタ", "Global文字列レジスタ", "レイヤ情報",
                              "システム情報", "Memory Speed Test"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end()) << caption;
  }
}

}  // namespace
}  // namespace nivar::config::testing
