// The ':' names scripts use to read and set engine fields. Each refers to a field; until the
// subsystem that owns a field binds it, the field lives in the script engine's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nivar::script {

enum class SysKind : uint8_t { kInt, kFlag, kByte, kText };

struct SystemVariable {
  const char* name;  // lower-case, with ':'
  SysKind kind;
  bool writable;
  void* field;    // int32_t[count], uint8_t or char[kAffixSize]
  int count = 1;  // 10 for the numbered option variables
};

// The entry for a lower-cased name and the element a digit suffix selects; nullptr when unknown.
const SystemVariable* FindSystemVariable(std::string_view lowerName, int* element);

// Points `name` at another field of the same kind (the subsystem that owns it). False when the
// name is unknown.
bool BindSystemVariable(std::string_view name, void* field);

}  // namespace nivar::script
