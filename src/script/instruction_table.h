// Numbered instructions. Each family file in instructions/ registers its instructions by number
// with their argument shape, declared once:
//
//   const InstructionRegistrar kTimers{{
//       {44, "TimerStart", "i", &TimerStart},
//       {45, "TimerGet", "iv", &TimerGet},
//   }};
//
// Shape letters, one per argument in order:
//   i  int   IntValue of the text
//   t  text  StringValue of the text (NULL gives no string)
//   v  var   the text as written: a destination name for InsertRegister
//   n  name  the destination name evaluated with StringValue first
//   s  skip  read and ignored
//   [  the arguments after it may be left out
// The dispatcher reads every argument but the last up to ',' (or an early ')'), the last up to
// ')', and evaluates them by kind before the instruction runs.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace nivar::script {

struct Interp;

inline constexpr int kInstructionCount = 174;  // numbers 0..173
inline constexpr int kMaxArguments = 24;

// What the thread does after an instruction.
enum class Step : uint8_t {
  kNext,  // carry on (through the yield point when the instruction yields)
  kEnd,   // end the thread (the end statement, or a wait that saw the quit flag)
};

class Args {
 public:
  int Count() const { return count_; }
  bool Has(int i) const { return i >= 0 && i < count_; }
  // Missing arguments read as 0, no string and empty text.
  int32_t Int(int i) const { return Has(i) ? ints_[i] : 0; }
  std::optional<std::string_view> Text(int i) const;
  // The argument as written (every kind keeps it).
  std::string_view Raw(int i) const { return Has(i) ? std::string_view(raw_[i]) : ""; }
  // The destination: 'n' evaluated, any other kind as written. An 'n' argument that gave no
  // string (NULL, or a Char register that is not there, already reported) names nothing: the
  // instruction then stores nothing.
  std::optional<std::string_view> Name(int i) const;

 private:
  friend struct ArgReader;
  int count_ = 0;
  std::array<std::string, kMaxArguments> raw_;
  std::array<std::string, kMaxArguments> text_;
  std::array<int32_t, kMaxArguments> ints_{};
  std::array<bool, kMaxArguments> hasText_{};
  std::array<bool, kMaxArguments> evaluated_{};
};

using InstructionFn = Step (*)(Interp&, const Args&);

struct InstructionDef {
  int number = -1;
  const char* name = "";
  const char* shape = "";
  InstructionFn fn = nullptr;
  // The instruction reads its own text from the thread's pc (block instructions); its Args are
  // empty.
  bool readsOwnText = false;
  bool yields = true;
};

// Registers a family at static initialisation.
struct InstructionRegistrar {
  InstructionRegistrar(std::initializer_list<InstructionDef> defs);
};

// The definition of `number`, or nullptr for numbers without an instruction.
const InstructionDef* FindInstruction(int number);

// Numbers that two families both defined (a build fault; tests check it is empty).
std::string DuplicateInstructions();

}  // namespace nivar::script
