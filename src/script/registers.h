// Registers: '_' local, '@' global, ':' system variables. Every operation holds the variable
// lock from start to end; names are compared lower-cased.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/script_state.h"

namespace nivar::script {

enum RegFlg : int32_t { kRegInt = 0, kRegChar = 1 };

int RegisterHash(std::string_view name, int size);
// Slot of `name` (already lower-cased, without index) or -1.
int RegisterFind(const IntTable& table, std::string_view name);
int RegisterFind(const CharTable& table, std::string_view name);
int RegisterInsertSlot(IntTable& table, std::string_view name);
int RegisterInsertSlot(CharTable& table, std::string_view name);

bool CreateRegister(std::string_view name, int32_t regFlg);
bool DeleteRegister(std::string_view name);
// 0 Int (or an integer system variable it knows), 1 Char (or a text one), -1 none.
int RegisterType(std::string_view name);
// The value, or -1 after a report.
int32_t IntRead(std::string_view name);
// The text, or false after a report.
bool CharRead(std::string_view name, std::string* out);
// Stores into a register or a writable system variable; `text` given stores text.
bool InsertRegister(std::string_view name, int32_t intValue,
                    std::optional<std::string_view> text = std::nullopt);

// Both local tables and their probe counters emptied (the game reset).
void ClearLocalRegisters();

// Lower-cases ASCII letters.
std::string LowerName(std::string_view name);

}  // namespace nivar::script
