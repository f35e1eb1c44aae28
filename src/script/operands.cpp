/*
 * Turns script argument text into integers and strings, and evaluates comma-separated postfix
 * expressions over them. IntValue and StringValue each take the variable lock and send register
 * names to the register readers. An expression's operands are therefore locked one at a time,
 * while Evaluate holds no lock itself. Arithmetic wraps at 32 bits through unsigned casts, and
 * division guards the one quotient that cannot be represented.
 */
#include "script/operands.h"

#include <array>
#include <limits>

#include "core/locks.h"
#include "platform/encoding.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/system_variables.h"

namespace nivar::script {
namespace {

// The operand stack holds at most 255 values; pushing one more fails the expression.
constexpr int kStackSize = 255;
constexpr size_t kTokenMax = 254;
// The limit check runs before the end-of-text check, so 4095 tokens is the most an expression can
// have and still succeed.
constexpr int kTokenLimit = 4096;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Example: "  +42x" gives 42, and "abc" gives 0.
int32_t ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at 2^32 keeps the int64 accumulator from overflowing on long digit runs while
    // staying outside the int32 range, so the checks below still saturate. For example,
    // "-99999999999" becomes -4294967296 and then INT32_MIN.
    if (value > int64_t{1} << 32) value = int64_t{1} << 32;
  }
  if (negative) value = -value;
  // "-2147483648" reaches exactly INT32_MIN here, and "2147483648" saturates to INT32_MAX.
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t IntValue(std::string_view text) {
  platform::LockGuard guard(Locks().variable);
  // The keywords are matched exactly and are case-sensitive: "true" falls through to ParseDecimal
  // and gives 0.
  if (text == "TRUE") return 1;
  if (text == "FALSE") return 0;
  // An unknown register is reported by IntRead and reads as -1.
  if (!text.empty() && (text[0] == ':' || text[0] == '@' || text[0] == '_')) return IntRead(text);
  return ParseDecimal(text);
}

// The returned view points either into `text` or into `storage`, so both must outlive its use.
std::optional<std::string_view> StringValue(std::string_view text, std::string& storage) {
  platform::LockGuard guard(Locks().variable);
  if (text == "NULL") return std::nullopt;
  if (text.empty()) return text;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  // A text that starts with a lead byte of a two-byte character is returned whole, before any
  // quote handling.
  if (platform::IsLeadByte(first)) return text;
  // The quotes are removed by position: the last byte is dropped whatever it is, and a lone '"'
  // gives an empty string.
  if (first == '"') return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
  if (first == '@' || first == '_' || first == ':') {
    // A failed register read gives no string, the same as "NULL".
    if (!CharRead(text, &storage)) return std::nullopt;
    return std::string_view(storage);
  }
  return text;
}

int32_t WrapAdd(int32_t a, int32_t b) {
  // Unsigned addition wraps by definition, so INT32_MAX + 1 comes back as INT32_MIN.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t SafeDiv(int32_t a, int32_t b) {
  // Only INT32_MIN / -1 overflows; negating through WrapSub turns it back into INT32_MIN, and any
  // other dividend is simply negated.
  if (b == -1) return WrapSub(0, a);
  return a / b;
}
int32_t SafeRem(int32_t a, int32_t b) {
  // Every remainder by -1 is 0, which also avoids the overflowing INT32_MIN % -1.
  if (b == -1) return 0;
  return a % b;
}

// Example: "3,4,+,2,*" pushes 3 and 4, '+' leaves 7, 2 is pushed, and '*' leaves 14. The result is
// the bottom of the stack, so "1,2" gives 1, and empty text gives 0 with ok true.
int32_t Evaluate(std::string_view text, bool* ok) {
  bool okLocal = true;
  bool& good = ok != nullptr ? *ok : okLocal;
  good = true;
  std::array<int32_t, kStackSize> stack;
  int depth = 0;
  // A malformed expression is the script's own business: -1 and ok = 0, without a message.
  auto fail = [&]() {
    good = false;
    return -1;
  };
  size_t pos = 0;
  for (int tokens = 0;; ++tokens) {
    if (tokens >= kTokenLimit) return fail();
    if (pos >= text.size()) break;
    const size_t comma = text.find(',', pos);
    const std::string_view token =
        text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    pos = comma == std::string_view::npos ? text.size() : comma + 1;
    // An empty token, from ",," or a leading comma, ends the expression; everything after it is
    // ignored.
    if (token.empty()) break;
    if (token.size() > kTokenMax) return fail();
    const char op = token[0];
    // Operators match on the first byte only, so "+5" is read as addition and "<=" as '<'. A '-'
    // counts as an operator only when it stands alone, which lets "-5" be a number.
    const bool isOperator = op == '+' || (op == '-' && token.size() == 1) || op == '*' ||
                            op == '/' || op == '%' || op == '=' || op == '!' || op == '<' ||
                            op == '>' || op == '&' || op == '|' || op == '^';
    if (!isOperator) {
      if (depth >= kStackSize) return fail();
      stack[static_cast<size_t>(depth++)] = IntValue(token);
      continue;
    }
    if (depth < 2) return fail();
    // b is popped, and a stays in place so the result can overwrite it.
    const int32_t b = stack[static_cast<size_t>(--depth)];
    const int32_t a = stack[static_cast<size_t>(depth - 1)];
    int32_t r = 0;
    switch (op) {
      case '+':
        r = WrapAdd(a, b);
        break;
      case '-':
        r = WrapSub(a, b);
        break;
      case '*':
        r = WrapMul(a, b);
        break;
      case '/':
        if (b == 0) return fail();
        r = SafeDiv(a, b);
        break;
      case '%':
        if (b == 0) return fail();
        r = SafeRem(a, b);
        break;
      case '=':
        // Comparisons and the '&' '|' logical operators give 0 or 1.
        r = a == b;
        break;
      case '!':
        r = a != b;
        break;
      case '<':
        r = a < b;
        break;
      case '>':
        r = a > b;
        break;
      case '&':
        r = a != 0 && b != 0;
        break;
      case '|':
        r = a != 0 || b != 0;
        break;
      default:
        // Only '^' reaches this arm, and it yields the bitwise AND of the two operands.
        r = a & b;
        break;
    }
    stack[static_cast<size_t>(depth - 1)] = r;
  }
  return depth > 0 ? stack[0] : 0;
}

}  // namespace nivar::script
