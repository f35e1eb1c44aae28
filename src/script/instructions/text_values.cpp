// Creating and filling registers, text values and the state text.
#include <cstring>
#include <string>

#include "core/locks.h"
#include "platform/clock.h"
#include "script/curves.h"
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script/script_report.h"
#include "script/text_format.h"

namespace nivar::script {
namespace {

constexpr int kFormatValues = 5;

Step RegisterCreate(Interp&, const Args& a) {
  CreateRegister(a.Text(0).value_or(""), a.Int(1));
  return Step::kNext;
}

Step RegisterDelete(Interp&, const Args& a) {
  DeleteRegister(a.Text(0).value_or(""));
  return Step::kNext;
}

Step StrSet(Interp&, const Args& a) {
  if (const auto dest = a.Name(0)) InsertRegister(*dest, 0, a.Text(1).value_or(""));
  return Step::kNext;
}

Step RegisterExist(Interp&, const Args& a) {
  InsertRegister(a.Raw(1), RegisterType(a.Text(0).value_or("")) != -1 ? 1 : 0);
  return Step::kNext;
}

// Bytes first..last of the source; a range that does not lie in the source sets ok to 0.
Step StrMid(Interp&, const Args& a) {
  const auto dest = a.Name(0);
  if (!dest) return Step::kNext;
  const std::string_view source = a.Text(1).value_or("");
  const int64_t first = a.Int(2);
  int64_t last = a.Int(3);
  const int64_t length = static_cast<int64_t>(source.size());
  if (last >= length) last = length - 1;
  const bool inRange = first >= 0 && first < length && last >= first;
  if (inRange) {
    const std::string part(
        source.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)));
    InsertRegister(*dest, 0, part);
  }
  InsertRegister(a.Raw(4), inRange ? 1 : 0);
  return Step::kNext;
}

Step IntSet(Interp&, const Args& a) {
  if (const auto dest = a.Name(0)) InsertRegister(*dest, a.Int(1));
  return Step::kNext;
}

Step Random(Interp&, const Args& a) {
  const uint32_t range = static_cast<uint32_t>(a.Int(1)) + 1u;
  const uint32_t draw = platform::TickMs() + static_cast<uint32_t>(ThreadRand().Next());
  // A range of 0 (n = -1) has no values to choose from.
  InsertRegister(a.Raw(0), range == 0 ? 0 : static_cast<int32_t>(draw % range));
  return Step::kNext;
}

Step FullWidthNumberSet(Interp&, const Args& a) {
  if (const auto dest = a.Name(0))
    InsertRegister(*dest, 0, FullWidthNumber(a.Int(1), a.Int(2), false));
  return Step::kNext;
}

Step StrCompare(Interp&, const Args& a) {
  InsertRegister(a.Raw(0), a.Text(1).value_or("") == a.Text(2).value_or("") ? 1 : 0);
  return Step::kNext;
}

Step StrFormat(Interp&, const Args& a) {
  const auto dest = a.Name(0);
  if (!dest) return Step::kNext;
  std::string texts[kFormatValues];
  FormatValue values[kFormatValues];
  int count = 0;
  for (int i = 0; i < kFormatValues && a.Has(2 + i); ++i, ++count) {
    const std::string_view raw = a.Raw(2 + i);
    FormatValue& v = values[i];
    const int type = raw.empty() ? -1 : RegisterType(raw);
    if (type == 1) {
      v.isText = CharRead(raw, &texts[i]);
      v.text = texts[i];
    } else if (type == 0) {
      v.number = IntValue(raw);
    } else if (!raw.empty() && raw[0] == '"') {
      v.isText = true;
      v.text = raw.size() >= 2 ? raw.substr(1, raw.size() - 2) : std::string_view();
    } else {
      v.number = ParseDecimal(raw);
    }
  }
  const std::string result =
      FormatText(a.Text(1).value_or(""), std::span<const FormatValue>(values, count));
  InsertRegister(*dest, 0, result);
  return Step::kNext;
}

Step StrToInt(Interp&, const Args& a) {
  InsertRegister(a.Raw(0), ParseDecimal(a.Text(1).value_or("")));
  return Step::kNext;
}

// element i = (a * i / 1000) XOR 2 for i = first, first + step, ... while i < first + 100 * step,
// all in wrapping 32-bit script arithmetic; indices outside the register are left alone. In that
// arithmetic the 100th step lands exactly on the bound, so the loop never runs past 100 passes.
Step IntArrayFill(Interp&, const Args& a) {
  platform::LockGuard guard(Locks().variable);
  const std::string name = LowerName(a.Text(0).value_or(""));
  const int slot = RegisterFind(State().game.localInt, name);
  if (slot < 0) {
    ReportError("→" + Utf8(name) + "←未声明为本地Int变量");
    return Step::kNext;
  }
  int32_t* values = State().game.localInt.slots[slot].values;
  const int32_t factor = a.Int(1);
  const int32_t first = a.Int(2);
  const int32_t step = a.Int(3);
  const int32_t bound = WrapAdd(first, WrapMul(kRegisterValues, step));
  for (int32_t k = 0; k < kRegisterValues; ++k) {
    const int32_t i = WrapAdd(first, WrapMul(k, step));
    if (i >= bound) break;
    if (i < 0 || i >= kRegisterValues) continue;
    values[i] = (WrapMul(factor, i) / 1000) ^ 2;
  }
  return Step::kNext;
}

Step StateTextSet(Interp&, const Args& a) {
  const std::string_view text = a.Text(0).value_or("");
  char* field = State().game.stateText;
  if (text.size() >= kStateTextSize) {
    ReportError("StateTextSet指令 : 字符串超过" + std::to_string(kStateTextSize - 1) + "字节");
    return Step::kNext;
  }
  std::memset(field, 0, kStateTextSize);
  // The field is left unchanged when the text is refused. When it is accepted, zeroing the whole
  // field first leaves every byte after the text NUL.
  std::memcpy(field, text.data(), text.size());
  return Step::kNext;
}

// Instructions are found by number, so the order of entries does not matter. In a shape, 'i'
// arguments are evaluated to integers and 't' and 'n' to text before the call, while 'v' and 's'
// keep only their raw text for the instruction to read. '[' is skipped and counts as no argument.
const InstructionRegistrar kTextValues{{
    {50, "RegisterCreate", "ti", &RegisterCreate},
    {51, "RegisterDelete", "t", &RegisterDelete},
    {52, "StrSet", "nt", &StrSet},
    {53, "RegisterExist", "tv", &RegisterExist},
    {54, "StrMid", "ntiiv", &StrMid},
    {55, "IntSet", "ni", &IntSet},
    {56, "Random", "vi", &Random},
    {57, "FullWidthNumberSet", "nii", &FullWidthNumberSet},
    {58, "StrCompare", "vtt", &StrCompare},
    {59, "StrFormat", "nt[sssss", &StrFormat},
    {173, "StrToInt", "vt", &StrToInt},
    {170, "IntArrayFill", "tiii", &IntArrayFill},
    {47, "StateTextSet", "t", &StateTextSet},
}};

}  // namespace
}  // namespace nivar::script
