/*
 * Draws the debugging window with Dear ImGui over a DebugModel, in three columns of child areas
 * and a memory test row below them. The first column holds the int areas and the create area, the
 * second the char areas, and the third the layer and info list pairs. The view keeps no state of
 * its own. Each frame it reads lines, selections and boxes from the model and passes clicks, edits
 * and presses back to it. The same area tables feed DebugViewTexts, so the font atlas covers every
 * caption.
 */
#include "config/debug_view.h"

#include <imgui.h>
#include <imgui_stdlib.h>

namespace nivar::config {

namespace {

constexpr const char* kTitle = "NIVAR Debug";
constexpr const char* kHint = "※レジスタ名Clickで値を表示";
constexpr const char* kIndexLabel = "配列番号";
// Height of each register name list, in text lines.
constexpr float kListHeight = 5.5f;  // in lines

// One int register area: its list, index and value boxes, the show button and the set button with
// its caption.
struct IntArea {
  const char* caption;
  DebugList list;
  DebugBox index, value;
  DebugButton show, set;
  const char* setCaption;
};

struct CharArea {
  const char* caption;
  DebugList list;
  DebugBox value;
  DebugButton set;
  const char* setCaption;
};

constexpr IntArea kLocalInt{"Local数値レジスタ",
                            DebugList::kLocalInt,
                            DebugBox::kLocalIntIndex,
                            DebugBox::kLocalIntValue,
                            DebugButton::kLocalIntShow,
                            DebugButton::kLocalIntSet,
                            "フェイザー砲"};
constexpr IntArea kGlobalInt{
    "Global数値レジスタ",      DebugList::kGlobalInt,       DebugBox::kGlobalIntIndex,
    DebugBox::kGlobalIntValue, DebugButton::kGlobalIntShow, DebugButton::kGlobalIntSet,
    "タキオンパルス"};
constexpr CharArea kLocalChar{"Local文字列レジスタ", DebugList::kLocalChar,
                              DebugBox::kLocalCharValue, DebugButton::kLocalCharSet, "量子魚雷"};
constexpr CharArea kGlobalChar{"Global文字列レジスタ", DebugList::kGlobalChar,
                               DebugBox::kGlobalCharValue, DebugButton::kGlobalCharSet, "光子魚雷"};

// The final string gathers non-ASCII characters that appear only in model lines, so their glyphs
// are in the atlas too.
constexpr const char* kFixedTexts[] = {
    kTitle, kHint, kIndexLabel, "S", "レジスタ作成", "RegisterName", "Type( 0:Int 1:Char )", "同化",
    "レイヤ情報", "レイヤ詳細情報", "システム情報", "詳細情報", "Memory Speed Test", "TEST",
    // The characters the list lines bring besides ASCII.
    "信息存活结束左上右下ＢＧＭＯＶＩＥ\u3000\u2517\u2605\u56DE"};

// A list of lines; a click on a line runs the model's handler for it.
void DrawList(DebugModel& model, DebugList list, const char* id, float lines) {
  // A width of -1 fills the available width; the height is `lines` rows of text.
  const ImVec2 size(-1.0f, ImGui::GetTextLineHeightWithSpacing() * lines);
  if (!ImGui::BeginListBox(id, size)) return;
  const std::vector<std::string>& items = model.Lines(list);
  const int selected = model.Selection(list);
  int clicked = -1;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    ImGui::PushID(i);
    // PushID(i) keeps lines with equal text apart as separate items.
    if (ImGui::Selectable(items[static_cast<size_t>(i)].c_str(), i == selected)) clicked = i;
    ImGui::PopID();
  }
  ImGui::EndListBox();
  // Handlers change the lines, so they run after the list was drawn.
  if (clicked >= 0 && clicked != selected) model.Select(list, clicked);
}

void DrawBox(DebugModel& model, DebugBox box, const char* id) {
  // The edit works on a copy and is written back only when InputText reports a change.
  std::string text = model.Box(box);
  if (ImGui::InputText(id, &text)) model.SetBox(box, std::move(text));
}

// The caption is also the child's ID. Callers call EndChild whatever this returns, as ImGui
// requires.
bool BeginArea(const char* caption, float width, float height) {
  const bool open = ImGui::BeginChild(caption, ImVec2(width, height), true);
  ImGui::TextUnformatted(caption);
  ImGui::Separator();
  return open;
}

void DrawIntArea(DebugModel& model, const IntArea& a, float width, float height) {
  // Scoping the IDs by caption keeps "##names" and "##value" distinct between the local and global
  // areas.
  ImGui::PushID(a.caption);
  if (BeginArea(a.caption, width, height)) {
    ImGui::TextUnformatted(kHint);
    DrawList(model, a.list, "##names", kListHeight);
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 3.0f);
    DrawBox(model, a.index, kIndexLabel);
    ImGui::SameLine();
    if (ImGui::Button("S")) model.Press(a.show);
    ImGui::SetNextItemWidth(-1.0f);
    DrawBox(model, a.value, "##value");
    if (ImGui::Button(a.setCaption)) model.Press(a.set);
  }
  ImGui::EndChild();
  ImGui::PopID();
}

void DrawCharArea(DebugModel& model, const CharArea& a, float width, float height) {
  ImGui::PushID(a.caption);
  if (BeginArea(a.caption, width, height)) {
    ImGui::TextUnformatted(kHint);
    DrawList(model, a.list, "##names", kListHeight);
    ImGui::SetNextItemWidth(-1.0f);
    DrawBox(model, a.value, "##value");
    if (ImGui::Button(a.setCaption)) model.Press(a.set);
  }
  ImGui::EndChild();
  ImGui::PopID();
}

void DrawCreateArea(DebugModel& model, float width, float height) {
  if (BeginArea("レジスタ作成", width, height)) {
    ImGui::TextUnformatted("RegisterName");
    ImGui::SetNextItemWidth(-1.0f);
    DrawBox(model, DebugBox::kRegisterName, "##name");
    ImGui::TextUnformatted("Type( 0:Int 1:Char )");
    ImGui::SetNextItemWidth(-1.0f);
    DrawBox(model, DebugBox::kRegisterType, "##type");
    if (ImGui::Button("同化")) model.Press(DebugButton::kCreate);
  }
  ImGui::EndChild();
}

void DrawListArea(DebugModel& model, const char* caption, DebugList list, const char* label,
                  DebugList details, float width, float height) {
  if (BeginArea(caption, width, height)) {
    DrawList(model, list, "##lines", 8.0f);
    ImGui::TextUnformatted(label);
    DrawList(model, details, "##details", 8.0f);
  }
  ImGui::EndChild();
}

}  // namespace

bool DrawDebugView(DebugModel& model) {
  // Three columns share the width less two gaps. Example: 920 px available with a 10 px gap gives
  // 300 px columns.
  if (model.Closed()) return false;
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float column = (ImGui::GetContentRegionAvail().x - 2.0f * gap) / 3.0f;
  // One unit is 12 text lines, so the first column stacks 1.2+1.2+0.75 units and the third
  // 1.55+1.55.
  const float area = ImGui::GetTextLineHeightWithSpacing() * 12.0f;

  ImGui::BeginGroup();
  DrawIntArea(model, kLocalInt, column, area * 1.2f);
  DrawIntArea(model, kGlobalInt, column, area * 1.2f);
  DrawCreateArea(model, column, area * 0.75f);
  ImGui::EndGroup();
  ImGui::SameLine();
  ImGui::BeginGroup();
  DrawCharArea(model, kLocalChar, column, area * 1.2f);
  DrawCharArea(model, kGlobalChar, column, area * 1.2f);
  ImGui::EndGroup();
  ImGui::SameLine();
  ImGui::BeginGroup();
  DrawListArea(model, "レイヤ情報", DebugList::kLayers, "レイヤ詳細情報", DebugList::kLayerDetails,
               column, area * 1.55f);
  DrawListArea(model, "システム情報", DebugList::kInfo, "詳細情報", DebugList::kInfoDetails, column,
               area * 1.55f);
  ImGui::EndGroup();

  ImGui::TextUnformatted("Memory Speed Test");
  ImGui::SameLine();
  if (ImGui::Button("TEST")) model.Press(DebugButton::kMemoryTest);
  ImGui::SameLine();
  ImGui::TextUnformatted(model.MemoryResult().c_str());
  // A close pressed while this frame was drawn already returns false.
  return !model.Closed();
}

std::vector<std::string> DebugViewTexts() {
  // Fixed texts come first, then each area's caption and set caption.
  std::vector<std::string> texts(std::begin(kFixedTexts), std::end(kFixedTexts));
  for (const IntArea* a : {&kLocalInt, &kGlobalInt}) {
    texts.emplace_back(a->caption);
    texts.emplace_back(a->setCaption);
  }
  for (const CharArea* a : {&kLocalChar, &kGlobalChar}) {
    texts.emplace_back(a->caption);
    texts.emplace_back(a->setCaption);
  }
  return texts;
}

}  // namespace nivar::config
