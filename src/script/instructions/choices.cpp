// Choices: the ten choice records, the menu over the current line and the choice save point.
#include <string>

#include "core/input_state.h"
#include "core/locks.h"
#include "core/report.h"
#include "script/engine_state.h"
#include "script/instruction_table.h"
#include "script/interpreter.h"
#include "script/registers.h"
#include "script/story.h"

namespace nivar::script {
namespace {

// A menu result of either of these values stores the result but takes no choice save point. Select
// also uses kMenuAbandoned when no menu hook is installed.
constexpr int32_t kMenuStateReplaced = 254;
constexpr int32_t kMenuAbandoned = 255;

// Returns the record for a number in range. Otherwise it reports the error and returns nullptr, so
// the calling instruction does nothing.
ChoiceRecord* Record(const char* instruction, int32_t n) {
  if (n >= 0 && n < kChoiceRecords) return &State().game.story.choices[n];
  ReportError(std::string(instruction) + "指令 : 选项编号须为0～9 : " + std::to_string(n));
  return nullptr;
}

// Arguments: record, then its nineteen sixteen-bit words in the record's order.
Step ChoiceLayoutSet(Interp&, const Args& a) {
  ChoiceRecord* r = Record("ChoiceLayoutSet", a.Int(0));
  if (r == nullptr) return Step::kNext;
  // Every word is checked before any is written, so one bad argument leaves the whole record
  // unchanged.
  for (int i = 1; i <= kChoiceLayoutWords; ++i) {
    if (a.Int(i) >= 0 && a.Int(i) <= 0xFFFF) continue;
    // i + 1 turns the word index into the one-based argument position: word 1 is the second
    // argument.
    ReportError("ChoiceLayoutSet指令 : 第" + std::to_string(i + 1) +
                "个参数须为0～65535 : " + std::to_string(a.Int(i)));
    return Step::kNext;
  }
  uint16_t* const words[kChoiceLayoutWords] = {
      &r->normalPlane, &r->overPlane,    &r->normalX,    &r->normalY,    &r->overX,
      &r->overY,       &r->normalSrcX,   &r->normalSrcY, &r->overSrcX,   &r->overSrcY,
      &r->normalWidth, &r->normalHeight, &r->overWidth,  &r->overHeight, &r->font,
      &r->normalTextX, &r->normalTextY,  &r->overTextX,  &r->overTextY};
  // Word i comes from argument i + 1, since argument 0 is the record number.
  for (int i = 0; i < kChoiceLayoutWords; ++i) *words[i] = static_cast<uint16_t>(a.Int(i + 1));
  return Step::kNext;
}

Step ChoiceTextSet(Interp&, const Args& a) {
  ChoiceRecord* r = Record("ChoiceTextSet", a.Int(0));
  if (r == nullptr) return Step::kNext;
  // A missing or NULL text stores an empty field.
  CopyTextField(r->normalText, a.Text(1).value_or(""));
  CopyTextField(r->overText, a.Text(2).value_or(""));
  // Any nonzero on-flag is stored as 1.
  r->on = a.Int(3) != 0 ? 1 : 0;
  return Step::kNext;
}

void ResetClickLatches() {
  TakeClick(nullptr, -1);
  TakeRightClick(nullptr);
}

// Arguments: result, snapshot, and the menu's quickIn, quickOut and forced.
Step Select(Interp& it, const Args& a) {
  const auto& menu = State().story.hooks.choiceMenu;
  int32_t result = kMenuAbandoned;
  if (menu) {
    // The menu is shown over the current message text, and arguments 2 to 4 pass straight through
    // as quickIn, quickOut and forced.
    result = menu(FieldText(State().game.story.messageText), a.Int(2), a.Int(3), a.Int(4));
  } else {
    ReportError("选择菜单尚未就绪");
  }
  // A choice save point is taken only when the menu returned neither special value and the
  // snapshot argument is nonzero.
  if (result != kMenuStateReplaced && result != kMenuAbandoned && a.Int(1) != 0)
    TakeChoiceSavePoint(it);
  // The result is stored in every case, so without a menu hook the script reads kMenuAbandoned.
  InsertRegister(a.Raw(0), result);
  ResetClickLatches();
  return Step::kNext;
}

Step SelectParamSet(Interp&, const Args& a) {
  // Arguments 0 and 1 fill the two entries of choiceAutoMove as given, unchecked.
  int32_t* point = State().game.story.choiceAutoMove;
  point[0] = a.Int(0);
  point[1] = a.Int(1);
  return Step::kNext;
}

Step ChoiceSavePoint(Interp& it, const Args& a) {
  // 1 takes the choice save point and 0 forgets it; any other value does nothing.
  if (a.Int(0) == 1) {
    TakeChoiceSavePoint(it);
  } else if (a.Int(0) == 0) {
    // The forget hook runs under the interpreter lock only, while the take path also holds the
    // variable lock.
    platform::LockGuard guard(Locks().interpreter);
    if (State().savePoints.forgetChoiceSave != nullptr) State().savePoints.forgetChoiceSave();
  }
  return Step::kNext;
}

const InstructionRegistrar kChoices{{
    {70, "ChoiceLayoutSet", "iiiiiiiiiiiiiiiiiiii", &ChoiceLayoutSet},
    {71, "ChoiceTextSet", "itti", &ChoiceTextSet},
    {72, "Select", "viiii", &Select},
    {74, "SelectParamSet", "ii", &SelectParamSet},
    {75, "ChoiceSavePoint", "i", &ChoiceSavePoint},
}};

}  // namespace

void TakeChoiceSavePoint(const Interp& it) {
  // Both locks are held for the whole hook call, as SavePointHooks requires.
  platform::LockGuard guard(Locks().interpreter);
  platform::LockGuard registers(Locks().variable);
  ScriptEngineState& s = State();
  ThreadRecord& rec = *it.rec;
  // A restore resumes at the choosing instruction, so the menu is offered again.
  const int32_t kept = rec.statementStart;
  // statementStart is swapped only for the duration of the hook and then restored, so the thread's
  // own resume point is unchanged.
  rec.statementStart = it.statementPos;
  if (s.savePoints.takeChoiceSave != nullptr) s.savePoints.takeChoiceSave();
  rec.statementStart = kept;
}

}  // namespace nivar::script
