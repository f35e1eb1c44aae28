// Font slots and the display formats of speaker names.
#include <string>
#include <utility>

#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/interpreter.h"
#include "script/script_report.h"
#include "script/story.h"
#include "text/font.h"
#include "text/text_state.h"

namespace nivar::script {
namespace {

constexpr int32_t kNormalWeight = 500;
constexpr int32_t kBoldWeight = 800;

bool InRange(int32_t v, int32_t low, int32_t high) {
  return v >= low && v <= high;
}

// Arguments: slot, size (points), italic (0/1), line height, letter spacing, line gap, text
// alpha, outline (0/1), outline alpha. Slot s is the pair of font numbers s (weight 500) and
// s + MaxFont / 2 (weight 800), the two families the player's font choice switches between;
// each keeps its face.
Step FontSet(Interp&, const Args& a) {
  const int32_t slot = a.Int(0);
  const int32_t half = text::Text().maxFont / 2;
  if (!InRange(slot, 0, half - 1)) {
    ReportError("FontSet指令 : 字体编号须为0～" + std::to_string(half - 1) + " : " +
                std::to_string(slot));
    return Step::kNext;
  }
  text::FontParams p;
  p.size = a.Int(1);
  p.italic = a.Int(2);
  p.lineHeight = a.Int(3);
  p.letterSpacing = a.Int(4);
  p.lineGap = a.Int(5);
  p.textAlpha = a.Int(6);
  p.outlineOn = a.Int(7);
  p.outlineAlpha = a.Int(8);
  if (!InRange(p.size, 1, text::kMaxFontSize) || !InRange(p.italic, 0, 1) || p.lineHeight < 0 ||
      !InRange(p.textAlpha, 0, 255) || !InRange(p.outlineOn, 0, 1) ||
      !InRange(p.outlineAlpha, 0, 255)) {
    ReportError("FontSet指令 : 参数不合法 (字号1～" + std::to_string(text::kMaxFontSize) +
                "，斜体与描边0或1，行高不小于0，透明度0～255)");
    return Step::kNext;
  }
  for (const auto& [number, weight] :
       {std::pair{slot, kNormalWeight}, {slot + half, kBoldWeight}}) {
    text::FontRecord* font = text::FontByNumber(number);
    p.weight = weight;
    p.face = FieldText(font->face);
    *font = text::RecreateFont(*font, p);
  }
  return Step::kNext;
}

Step NameFormatSet(Interp&, const Args& a) {
  const int32_t record = a.Int(0);
  if (!InRange(record, 0, kNameFormatRecords - 1)) {
    ReportError("NameFormatSet指令 : 名字格式编号须为0～49 : " + std::to_string(record));
    return Step::kNext;
  }
  NameFormat& f = State().global.story.nameFormats[record];
  CopyTextField(f.name, a.Text(1).value_or(""));
  CopyTextField(f.format, a.Text(2).value_or(""));
  return Step::kNext;
}

const InstructionRegistrar kFontsAndNames{{
    {150, "FontSet", "iiiiiiiii", &FontSet},
    {151, "NameFormatSet", "itt", &NameFormatSet},
}};

}  // namespace
}  // namespace nivar::script
