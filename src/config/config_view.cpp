// The configuration window's ImGui view. It keeps no state of its own beyond ImGui's: every
// click goes to the model, every value shown comes from it.
#include "config/config_view.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <array>
#include <string_view>

namespace nivar::config {
namespace {

// Indexed by page number, in the same order as kPages in PageTabs and configPage 0..6.
constexpr std::array<const char*, kConfigPages> kPageLabels = {
    "画面设定", "文本设置", "声音设置", "语音设定", "系统设置", "情報", "运行环境"};

// These captions also serve as popup IDs and button labels. ConfigViewTexts lists them so their
// glyphs are in the font atlas.
constexpr const char* kChooseCaption = "演出设定";
constexpr const char* kAutomaticLabel = "自动（推荐）";
constexpr const char* kManualLabel = "手动";
constexpr const char* kManualCaption = "手动演出设定";
constexpr const char* kMeasureLabel = "测定";
constexpr const char* kInitialiseLabel = "設定取得前のイニシャライズ";
constexpr const char* kCloseLabel = "終了";
constexpr const char* kBrandLink = "品牌主页";
constexpr const char* kCompanyLink = "公司主页";
constexpr const char* kBanner = "NIVAR 视觉小说引擎";

void Radio(ConfigModel& m, const char* label, const char* name, int32_t value, int32_t current) {
  // The model's error text is discarded. A click sends the button's own value, and the button
  // shows as selected whenever the model's value equals it.
  std::string ignored;
  if (ImGui::RadioButton(label, current == value)) m.Set(name, value, &ignored);
}

void Check(ConfigModel& m, const char* label, const char* name, int32_t current) {
  // Any nonzero value shows as checked. A toggle sends 1 or 0 back to the model.
  bool on = current != 0;
  std::string ignored;
  if (ImGui::Checkbox(label, &on)) m.Set(name, on ? 1 : 0, &ignored);
}

// A horizontal bar: arrows step 1, Page Up / Page Down over the bar step 20, the slider drags.
void Bar(ConfigModel& m, const char* label, const char* name, int32_t current) {
  std::string ignored;
  // Pushing the setting's name keeps the "##less", "##bar" and "##more" IDs apart when several
  // bars share a page.
  ImGui::PushID(name);
  ImGui::TextUnformatted(label);
  if (ImGui::ArrowButton("##less", ImGuiDir_Left)) m.Scroll(name, ScrollStep::kLineUp, &ignored);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200.0f);
  // The slider edits a local copy and the model changes only through Set. The next frame shows
  // whatever value the model accepted.
  int value = current;
  if (ImGui::SliderInt("##bar", &value, 0, kBarMax, "%d")) m.Set(name, value, &ignored);
  // The last item here is the slider, so Page Up and Page Down act only while the pointer is over
  // the slider.
  if (ImGui::IsItemHovered()) {
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_PageUp)))
      m.Scroll(name, ScrollStep::kPageUp, &ignored);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_PageDown)))
      m.Scroll(name, ScrollStep::kPageDown, &ignored);
  }
  ImGui::SameLine();
  if (ImGui::ArrowButton("##more", ImGuiDir_Right)) m.Scroll(name, ScrollStep::kLineDown, &ignored);
  ImGui::PopID();
}

void DisplayPage(ConfigModel& m) {
  const ConfigValues& v = m.values();
  Radio(m, "窗口模式", "fullScreen", 0, v.fullScreen);
  ImGui::SameLine();
  Radio(m, "全屏幕模式", "fullScreen", 1, v.fullScreen);
  Radio(m, "系统", "cursorKind", 0, v.cursorKind);
  ImGui::SameLine();
  Radio(m, "经典", "cursorKind", 1, v.cursorKind);
  ImGui::SameLine();
  Radio(m, "动画（默认）", "cursorKind", 2, v.cursorKind);
  Radio(m, "瞬间", "effectSpeedFlg", 0, v.effectSpeedFlg);
  ImGui::SameLine();
  Radio(m, "省略", "effectSpeedFlg", 1, v.effectSpeedFlg);
  ImGui::SameLine();
  Radio(m, "通常", "effectSpeedFlg", 2, v.effectSpeedFlg);
  // The right-click choice is drawn disabled: visible with its stored value, but not clickable.
  ImGui::BeginDisabled();
  Radio(m, "显示菜单画面", "rightClickAction", 0, v.rightClickAction);
  ImGui::SameLine();
  Radio(m, "隐藏游戏的文字框", "rightClickAction", 1, v.rightClickAction);
  ImGui::EndDisabled();
  Radio(m, "与滚轮互换", "keyboardCursorMode", 0, v.keyboardCursorMode);
  ImGui::SameLine();
  Radio(m, "鼠标移动", "keyboardCursorMode", 1, v.keyboardCursorMode);
  Check(m, "左键点击时不显示效果演出", "noEffectsOnClick", v.noEffectsOnClick);
  ImGui::BeginDisabled();
  Check(m, "文字正在跳过时不显示文字框", "hideFrameWhileSkipping", v.hideFrameWhileSkipping);
  ImGui::EndDisabled();
  Check(m, "画面刷新采用垂直同步", "waitForVerticalSync", v.waitForVerticalSync);
}

void TextPage(ConfigModel& m) {
  const ConfigValues& v = m.values();
  Radio(m, "黑体", "fontChoice", 0, v.fontChoice);
  ImGui::SameLine();
  Radio(m, "宋体", "fontChoice", 1, v.fontChoice);
  Radio(m, "白色", "readTextColour", 0, v.readTextColour);
  ImGui::SameLine();
  Radio(m, "默认", "readTextColour", 1, v.readTextColour);
  Check(m, "选项后也继续跳过/自动阅读", "selectEndFlg", v.selectEndFlg);
  Check(m, "已读文字自动跳过", "skipReadAutomatically", v.skipReadAutomatically);
  Check(m, "允许跳过未读文字", "skipUnread", v.skipUnread);
  Check(m, "语音与文字同步", "voiceTextInStep", v.voiceTextInStep);
  Check(m, "自动模式时等待语音播放完毕", "autoWaitsForVoice", v.autoWaitsForVoice);
  Check(m, "信息显示使用淡出淡入", "fadeIn", v.fadeIn);
  Check(m, "点击停止上句的语音", "clickStopsVoice", v.clickStopsVoice);
  Check(m, "选择时光标自动移动", "mouseAutoMoveFlg", v.mouseAutoMoveFlg);
  Bar(m, "文字速度", "mesSpeed", v.mesSpeed);
  Bar(m, "自动模式速度", "autoSpeed", v.autoSpeed);
  ImGui::SameLine();
  // The bars are followed by the model's text for the current auto speed and skip wait.
  ImGui::TextUnformatted(AutoSpeedLabel(v.autoSpeed).c_str());
  Bar(m, "跳过速度", "skipWait", v.skipWait);
  ImGui::SameLine();
  ImGui::TextUnformatted(SkipWaitLabel(v.skipWait).c_str());
  if (ImGui::Button("Test")) m.PressTextTest();
  ImGui::SameLine();
  ImGui::TextUnformatted(m.TextSample().c_str());
}

void SoundPage(ConfigModel& m) {
  const ConfigValues& v = m.values();
  static constexpr struct {
    const char* label;
    const char* name;
    SoundBar bar;
  } kBars[] = {{"音乐", "musicVolume", kMusicBar},
               {"语音", "voiceVolume", kVoiceBar},
               {"效果音", "effectVolume", kEffectBar},
               {"影片", "movieVolume", kMovieBar}};
  // The array is indexed by each entry's SoundBar, so its order must match the values of the four
  // bar constants rather than the order of kBars.
  const int32_t values[kSoundBars] = {v.musicVolume, v.voiceVolume, v.effectVolume, v.movieVolume};
  for (const auto& b : kBars) {
    Bar(m, b.label, b.name, values[b.bar]);
    ImGui::SameLine();
    // Four buttons share the label "Test", so each is pushed under its setting's name to give it a
    // distinct ID.
    ImGui::PushID(b.name);
    if (ImGui::Button("Test")) m.PressSoundTest(b.bar);
    ImGui::PopID();
  }
  // The checkbox is inverted: checked means sound is off, and a toggle stores soundEnabled as 0.
  bool off = v.soundEnabled == 0;
  std::string ignored;
  if (ImGui::Checkbox("停止所有声音的输出", &off)) m.Set("soundEnabled", off ? 0 : 1, &ignored);
  Radio(m, "SOFTWARE", "soundOperationMode", 0, v.soundOperationMode);
  ImGui::SameLine();
  Radio(m, "HARDWARE", "soundOperationMode", 1, v.soundOperationMode);
  ImGui::SameLine();
  Radio(m, "自动判定", "soundOperationMode", 2, v.soundOperationMode);
}

void VoicePage(ConfigModel& m) {
  const ConfigValues& v = m.values();
  for (int i = 0; i < m.VoiceBoxes(); ++i) {
    // The model receives the switch as "voiceSwitches[i]" with a 0-based i, while the label counts
    // from 1. The box count comes from the model.
    const std::string name = "voiceSwitches[" + std::to_string(i) + "]";
    const std::string label = "语音 " + std::to_string(i + 1);
    Check(m, label.c_str(), name.c_str(), v.voiceSwitches[i]);
  }
}

void SystemPage(ConfigModel& m) {
  const ConfigValues& v = m.values();
  Radio(m, "1.4GHz以下", "frameRateMode", 0, v.frameRateMode);
  ImGui::SameLine();
  Radio(m, "2GHz以下", "frameRateMode", 1, v.frameRateMode);
  ImGui::SameLine();
  Radio(m, "2GHz以上", "frameRateMode", 2, v.frameRateMode);
  // These buttons only notify the model. Any confirmation comes back through pending() and
  // ConfirmationPopup.
  if (ImGui::Button("将Config设定回到初期状态")) m.PressReset();
  if (ImGui::Button("删除全部存档")) m.PressDeleteSaves();
  if (ImGui::Button("自动演出再次设定")) m.PressAutoSetup();
  if (ImGui::Button("手动演出再次设定")) m.PressManualSetup();
}

void InformationPage(ConfigModel& m) {
  ImGui::TextUnformatted(kBanner);
  // The string_view is passed as begin and end pointers because it need not end in a null
  // character.
  ImGui::TextUnformatted(kVersionText.data(), kVersionText.data() + kVersionText.size());
  if (ImGui::Button(kBrandLink)) m.PressLink(0);
  ImGui::SameLine();
  if (ImGui::Button(kCompanyLink)) m.PressLink(1);
}

void EnvironmentPage(ConfigModel& m) {
  // Each line is a temporary string that the initializer list keeps alive until the loop ends.
  for (const std::string& line :
       {m.ProcessorText(), m.MemoryText(), m.ExtensionsText(), m.OsText()})
    ImGui::TextUnformatted(line.c_str());
}

void ConfirmationPopup(ConfigModel& m) {
  const std::optional<Confirmation>& pending = m.pending();
  if (!pending) return;
  // ImGui shows the text before "##" as the title and hashes the whole string. The suffix gives
  // the modal an ID of its own, apart from other widgets with the same caption.
  const std::string id = pending->caption + "##confirmation";
  // The popup is opened once, when a confirmation first appears; later frames find it already
  // open.
  if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
  // EndPopup belongs only to a BeginPopupModal that returned true, so a false result returns
  // without it.
  if (!ImGui::BeginPopupModal(id.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted(pending->question.c_str());
  // -1 means no button was pressed this frame, 1 means OK and 0 means Cancel.
  int answer = -1;
  if (ImGui::Button("OK")) answer = 1;
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) answer = 0;
  if (answer >= 0) {
    ImGui::CloseCurrentPopup();
    m.Answer(answer == 1);
  }
  ImGui::EndPopup();
}

void ChoosePopup(PerformanceSetup& setup) {
  // The popup is reopened every frame while the stage is choosing. Each button closes it before
  // changing the stage, so the next frame draws the manual table or nothing.
  if (!ImGui::IsPopupOpen(kChooseCaption)) ImGui::OpenPopup(kChooseCaption);
  if (!ImGui::BeginPopupModal(kChooseCaption, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted(kPerformanceQuestion.data(),
                         kPerformanceQuestion.data() + kPerformanceQuestion.size());
  if (ImGui::Button(kAutomaticLabel)) {
    ImGui::CloseCurrentPopup();
    setup.RunAutomatic();
  }
  ImGui::SameLine();
  if (ImGui::Button(kManualLabel)) {
    ImGui::CloseCurrentPopup();
    setup.OpenManual();
  }
  ImGui::EndPopup();
}

void ManualPopup(PerformanceSetup& setup) {
  if (!ImGui::IsPopupOpen(kManualCaption)) ImGui::OpenPopup(kManualCaption);
  if (!ImGui::BeginPopupModal(kManualCaption, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  for (int row = 0; row < kTransitionTimeCount; ++row) {
    // The row number scopes the measure button and "##time" field, which repeat on all eleven
    // rows.
    ImGui::PushID(row);
    const std::string_view name = kTransitionTimeNames[static_cast<size_t>(row)];
    ImGui::TextUnformatted(name.data(), name.data() + name.size());
    ImGui::SameLine(120.0f);
    if (ImGui::Button(kMeasureLabel)) setup.MeasureRow(row);
    ImGui::SameLine();
    // The field edits a copy of the stored text. Only a changed text is passed back, and the
    // decimal flag limits typing to number characters.
    std::string text = setup.ManualText(row);
    ImGui::SetNextItemWidth(80.0f);
    if (ImGui::InputText("##time", &text, ImGuiInputTextFlags_CharsDecimal))
      setup.SetManualText(row, text);
    ImGui::PopID();
  }
  // Initialising leaves the table open; only the close button ends the popup and the set-up.
  if (ImGui::Button(kInitialiseLabel)) setup.Initialise();
  ImGui::SameLine();
  if (ImGui::Button(kCloseLabel)) {
    ImGui::CloseCurrentPopup();
    setup.CloseManual();
  }
  ImGui::EndPopup();
}

// The page the model asks for is selected through the tab bar once; a tab the player picks is
// handed to the model. ImGui's storage remembers which page the bar was last told.
void PageTabs(ConfigModel& m) {
  using PageDrawer = void (*)(ConfigModel&);
  static constexpr PageDrawer kPages[kConfigPages] = {
      DisplayPage, TextPage, SoundPage, VoicePage, SystemPage, InformationPage, EnvironmentPage};
  // This storage key holds the page last given to the tab bar. It starts at -1, so the first frame
  // always requests the model's page.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID shownKey = ImGui::GetID("shownPage");
  // A request is made when the model's page differs from what the bar was last told. That happens
  // on the first frame, or after the model changed page itself.
  const bool requesting = storage->GetInt(shownKey, -1) != m.Page();
  const int requested = m.Page();
  if (!ImGui::BeginTabBar("pages")) return;
  for (int page = 0; page < kConfigPages; ++page) {
    const ImGuiTabItemFlags flags =
        requesting && page == requested ? ImGuiTabItemFlags_SetSelected : 0;
    if (!ImGui::BeginTabItem(kPageLabels[static_cast<size_t>(page)], nullptr, flags)) continue;
    // During a request the tab still open from before is not reported, so it cannot overwrite the
    // page the model asked for. Otherwise a tab the player opened becomes the model's page.
    if (!requesting && page != m.Page()) m.SetPage(page);
    kPages[page](m);
    ImGui::EndTabItem();
  }
  ImGui::EndTabBar();
  // The key records the requested page, or the model's page, which the player may have just
  // changed. Example: model page 4 on the first frame gives 4. A later click on tab 2 calls
  // SetPage(2) and stores 2.
  storage->SetInt(shownKey, requesting ? requested : m.Page());
}

}  // namespace

bool DrawConfigView(ConfigModel& m) {
  // Returns false at once when the model is closed, so nothing is drawn for a closed window.
  if (m.Closed()) return false;
  // The child's negative height leaves room for one row of buttons below the pages.
  const float barHeight = ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y;
  if (ImGui::BeginChild("tabs", ImVec2(0.0f, -barHeight))) PageTabs(m);
  // EndChild follows BeginChild whatever BeginChild returned, as ImGui requires for child windows.
  ImGui::EndChild();
  if (ImGui::Button("OK")) m.PressOk();
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) m.PressCancel();
  // The popups are drawn after OK and Cancel, so a modal opened this frame stays above the window.
  ConfirmationPopup(m);
  DrawPerformanceView(m.performance());
  return !m.Closed();
}

bool DrawPerformanceView(PerformanceSetup& setup) {
  // Each stage draws at most one popup. The result is read after the popup's clicks, so a set-up
  // closed this frame reports false.
  switch (setup.stage()) {
    case PerformanceSetup::Stage::kChoosing:
      ChoosePopup(setup);
      break;
    case PerformanceSetup::Stage::kManual:
      ManualPopup(setup);
      break;
    case PerformanceSetup::Stage::kClosed:
      break;
  }
  return setup.stage() != PerformanceSetup::Stage::kClosed;
}

std::vector<std::string> ConfigViewTexts() {
  // Every caption drawn here must be listed, or its characters may be missing from the font atlas.
  // The list starts with the page labels, then the literals and constants.
  std::vector<std::string> texts(kPageLabels.begin(), kPageLabels.end());
  for (const char* t : {"窗口模式",
                        "全屏幕模式",
                        "系统",
                        "经典",
                        "动画（默认）",
                        "瞬间",
                        "省略",
                        "通常",
                        "显示菜单画面",
                        "隐藏游戏的文字框",
                        "与滚轮互换",
                        "鼠标移动",
                        "左键点击时不显示效果演出",
                        "文字正在跳过时不显示文字框",
                        "画面刷新采用垂直同步",
                        "黑体",
                        "宋体",
                        "白色",
                        "默认",
                        "选项后也继续跳过/自动阅读",
                        "已读文字自动跳过",
                        "允许跳过未读文字",
                        "语音与文字同步",
                        "自动模式时等待语音播放完毕",
                        "信息显示使用淡出淡入",
                        "点击停止上句的语音",
                        "选择时光标自动移动",
                        "文字速度",
                        "自动模式速度",
                        "跳过速度",
                        "秒",
                        "毫秒",
                        "音乐",
                        "语音",
                        "效果音",
                        "影片",
                        "停止所有声音的输出",
                        "SOFTWARE",
                        "HARDWARE",
                        "自动判定",
                        "1.4GHz以下",
                        "2GHz以下",
                        "2GHz以上",
                        "将Config设定回到初期状态",
                        "删除全部存档",
                        "自动演出再次设定",
                        "手动演出再次设定",
                        "确定要将Config的设定初始化么？",
                        "Config设定变更确认",
                        "确定要删除所有的存档么？",
                        "存档清空确认",
                        "确认",
                        "内存总容量",
                        "可用内存量",
                        kBanner,
                        kBrandLink,
                        kCompanyLink,
                        kChooseCaption,
                        kAutomaticLabel,
                        kManualLabel,
                        kManualCaption,
                        kMeasureLabel,
                        kInitialiseLabel,
                        kCloseLabel})
    texts.emplace_back(t);
  // The string_view constants from the model and set-up are copied in as strings.
  texts.emplace_back(kVersionText);
  texts.emplace_back(kNoInternet);
  texts.emplace_back(kTextTestString);
  texts.emplace_back(kPerformanceQuestion);
  return texts;
}

}  // namespace nivar::config
