// Turning argument text into values: integer operands, string operands and postfix expressions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nivar::script {

// Leading blanks, an optional sign, digits up to the first other character; no digits give 0.
// Values past the 32-bit range saturate.
int32_t ParseDecimal(std::string_view text);

// "TRUE" 1, "FALSE" 0, ':' '@' '_' registers (with an [index]), otherwise a decimal number.
int32_t IntValue(std::string_view text);

// "NULL" gives no string; a quoted text loses its quotes; '@' '_' Char registers and ':' texts
// give their value (copied into `storage`); anything else is the text itself.
std::optional<std::string_view> StringValue(std::string_view text, std::string& storage);

// A comma-separated postfix expression; `ok` false after a division by zero or a malformed
// expression (the result is then -1). It reports nothing itself; only register operands do.
int32_t Evaluate(std::string_view text, bool* ok = nullptr);

// Script arithmetic: 32-bit wrap, guarded division.
int32_t WrapAdd(int32_t a, int32_t b);
int32_t WrapSub(int32_t a, int32_t b);
int32_t WrapMul(int32_t a, int32_t b);
// b must not be 0; INT32_MIN / -1 gives INT32_MIN and its remainder 0.
int32_t SafeDiv(int32_t a, int32_t b);
int32_t SafeRem(int32_t a, int32_t b);

}  // namespace nivar::script
