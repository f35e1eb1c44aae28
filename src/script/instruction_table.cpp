/*
 * Holds the instruction definitions in an array indexed by number. InstructionRegistrar objects
 * fill it during static initialisation, and FindInstruction reads it at dispatch. Out-of-range or
 * already-taken numbers are appended as text to `duplicates` instead of overwriting, so the first
 * registration stays.
 */
#include "script/instruction_table.h"

#include <array>

namespace nivar::script {
namespace {

struct Table {
  std::array<InstructionDef, kInstructionCount> defs{};
  std::string duplicates;
};

// Function-local so that registrars in any translation unit find it constructed; never
// destroyed, since script threads may still dispatch while the process exits.
Table& GetTable() {
  static Table* const table = new Table();
  return *table;
}

}  // namespace

std::optional<std::string_view> Args::Text(int i) const {
  if (!Has(i) || !hasText_[i]) return std::nullopt;
  // An evaluated argument gives its evaluated text and any other gives its raw text, but only
  // where hasText_ is set.
  return evaluated_[i] ? std::string_view(text_[i]) : std::string_view(raw_[i]);
}

std::optional<std::string_view> Args::Name(int i) const {
  // Unlike Text, a missing argument names the empty string rather than nothing. An unevaluated
  // argument is its raw text even when hasText_ is clear.
  if (!Has(i)) return "";
  if (!evaluated_[i]) return raw_[i];
  if (!hasText_[i]) return std::nullopt;
  return text_[i];
}

InstructionRegistrar::InstructionRegistrar(std::initializer_list<InstructionDef> defs) {
  Table& table = GetTable();
  for (const InstructionDef& def : defs) {
    if (def.number < 0 || def.number >= kInstructionCount) {
      table.duplicates += std::to_string(def.number) + " (out of range) ";
      continue;
    }
    InstructionDef& slot = table.defs[static_cast<size_t>(def.number)];
    // A non-null fn marks a taken slot, and the later registration is dropped. Which one counts as
    // later depends on the static initialisation order across translation units.
    if (slot.fn != nullptr) {
      table.duplicates += std::to_string(def.number) + " ";
      continue;
    }
    slot = def;
  }
}

const InstructionDef* FindInstruction(int number) {
  if (number < 0 || number >= kInstructionCount) return nullptr;
  const InstructionDef& def = GetTable().defs[static_cast<size_t>(number)];
  return def.fn != nullptr ? &def : nullptr;
}

std::string DuplicateInstructions() {
  return GetTable().duplicates;
}

}  // namespace nivar::script
