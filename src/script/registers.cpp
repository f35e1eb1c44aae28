/*
 * Keeps named script registers. '_' names live in the game's local Int and Char tables, '@' names
 * in the global tables, and ':' names map onto system variable fields. Every public function takes
 * the variable lock and lower-cases the name; element accesses split a bracketed index ("_a[3]")
 * off the base name before the lookup. Local tables are searched by double-hashed probing bounded
 * by the table's probeLimit, which InsertSlot raises as it places names. Global tables are placed
 * the same way but are searched by scanning every slot. Failures are reported and then signalled
 * by -1 or false.
 */
#include "script/registers.h"

#include <cstring>

#include "script/engine_state.h"
#include "script/operands.h"
#include "script/script_report.h"
#include "script/system_variables.h"
#include "core/locks.h"

namespace nivar::script {
namespace {

// An index text longer than 255 bytes, counted after blanks are dropped, is rejected.
constexpr size_t kIndexTextMax = 255;
// The Char value field keeps one byte for the terminating zero.
constexpr size_t kCharValueMax = kCharValueSize - 1;

// Truncating remainder brought into 0..size-1, so names with bytes from 0x80 stay in the table.
int PositiveMod(int value, int size) {
  // % truncates toward zero, and bytes from 0x80 add negative int8_t amounts. Example: -7 % 5 is
  // -2, which becomes 3.
  int r = value % size;
  return r < 0 ? r + size : r;
}

// Gives the step to use after a collision, taken from the name and the slot just tried. Slot 0
// always gives a step of 1. A step equal to the slot is shifted by the name's first byte.
int SecondHash(std::string_view name, int slot, int size) {
  if (slot == 0) return 1;
  int d = 0;
  for (char ch : name) d = PositiveMod(d * 118 + static_cast<int8_t>(ch) - 19, size);
  if (d == slot && !name.empty()) d = PositiveMod(d + static_cast<int8_t>(name[0]), size);
  return d;
}

template <typename Table>
int Find(const Table& table, std::string_view name, int size) {
  const int h = RegisterHash(name, size);
  int d = 0;
  for (int i = 1; i <= table.probeLimit && i <= size; ++i) {
    const int slot = PositiveMod(i * (h + d + i), size);
    const auto& rec = table.slots[slot];
    if (rec.used == 1 && name == rec.name) return slot;
    d = SecondHash(name, slot, size);
  }
  return -1;
}

template <typename Table>
int InsertSlot(Table& table, std::string_view name, int size) {
  const int h = RegisterHash(name, size);
  int d = 0;
  for (int i = 1; i <= size; ++i) {
    const int slot = PositiveMod(i * (h + d + i), size);
    if (table.slots[slot].used == 0) {
      if (table.probeLimit < i) table.probeLimit = i;
      return slot;
    }
    d = SecondHash(name, slot, size);
  }
  return -1;
}

template <typename Table>
int Scan(const Table& table, std::string_view name) {
  int n = 0;
  for (const auto& rec : table.slots) {
    if (rec.used == 1 && name == rec.name) return n;
    ++n;
  }
  return -1;
}

// A register name split into its lower-cased base and its element.
struct Parsed {
  std::string base;
  int32_t index = 0;
  bool ok = true;
};

// Example: "_A[ 1 ]" gives base "_a" and index text "1", so index 1. Nested brackets are kept in
// the index text, so "_a[_b[2]]" reads "_b[2]" through IntValue.
Parsed Split(std::string_view name) {
  Parsed p;
  const std::string lower = LowerName(name);
  const size_t open = lower.find('[');
  if (open == std::string::npos) {
    p.base = lower;
    return p;
  }
  p.base = lower.substr(0, open);
  std::string index;
  int depth = 0;
  size_t i = open;
  for (; i < lower.size(); ++i) {
    const char c = lower[i];
    if (c == '[') {
      // Only the outermost '[' is skipped; inner brackets stay part of the index text.
      if (depth++ == 0) continue;
    } else if (c == ']') {
      if (--depth == 0) break;
    }
    // Blanks are dropped anywhere inside the index.
    if (c != ' ' && c != '\t') index.push_back(c);
  }
  // Reaching the end of the name means the outer bracket was never closed.
  if (i >= lower.size() || index.size() > kIndexTextMax) {
    ReportError("→" + Utf8(name) + "←的数组下标写法不正确");
    p.ok = false;
    return p;
  }
  p.index = IntValue(index);
  // The index must lie in 0..kRegisterValues-1, which is what lets the readers and writers index
  // the value array directly.
  if (p.index < 0 || p.index >= kRegisterValues) {
    ReportError("→" + Utf8(name) + "←的数组下标" + std::to_string(p.index) + "超出0～99的范围");
    p.ok = false;
  }
  return p;
}

void CopyName(char* dst, size_t size, std::string_view name) {
  // Zero-filling first and copying at most size-1 bytes always leaves the name terminated.
  std::memset(dst, 0, size);
  std::memcpy(dst, name.data(), name.size() < size ? name.size() : size - 1);
}

// Stores a Char value; a value that does not fit the record is refused.
bool StoreChar(CharRegister& rec, std::string_view name, std::string_view text) {
  if (text.size() > kCharValueMax) {
    ReportError("→" + Utf8(name) + "←的字符串超过254字节，无法保存");
    return false;
  }
  std::memset(rec.value, 0, sizeof rec.value);
  std::memcpy(rec.value, text.data(), text.size());
  return true;
}

// The field runs up to its first zero, or to its full size when it holds none.
std::string_view Cut(const char* field, size_t size) {
  return {field, strnlen(field, size)};
}

platform::Lock& VariableLock() {
  return Locks().variable;
}

}  // namespace

std::string LowerName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Example: with size 10, "a" (97) gives (0*96 + 97 - 32) mod 10 = 5.
int RegisterHash(std::string_view name, int size) {
  int h = 0;
  for (char ch : name) h = PositiveMod(h * 96 + static_cast<int8_t>(ch) - 32, size);
  return h;
}

int RegisterFind(const IntTable& table, std::string_view name) {
  return Find(table, name, kIntSlots);
}
int RegisterFind(const CharTable& table, std::string_view name) {
  return Find(table, name, kCharSlots);
}
int RegisterInsertSlot(IntTable& table, std::string_view name) {
  return InsertSlot(table, name, kIntSlots);
}
int RegisterInsertSlot(CharTable& table, std::string_view name) {
  return InsertSlot(table, name, kCharSlots);
}

// The checks run in this order: the prefix, a name already used by either type, the flag, the name
// length or a '[', and then a free slot. "@X" is stored as "@x", and the first character picks the
// local or the global table.
bool CreateRegister(std::string_view name, int32_t regFlg) {
  platform::LockGuard guard(VariableLock());
  if (name.empty() || (name[0] != '_' && name[0] != '@')) {
    ReportError(Utf8(name) + " : 变量名开头必须是_(下划线)或@");
    return false;
  }
  const std::string lower = LowerName(name);
  if (RegisterType(lower) != -1) {
    ReportError("InsertRegister : →" + Utf8(lower) + "←已被用作变量名");
    return false;
  }
  if (regFlg != kRegInt && regFlg != kRegChar) {
    ReportError("CreateRegister : RegFlg的值不合法");
    return false;
  }
  // The name field size minus the terminator.
  const size_t nameMax = (regFlg == kRegInt ? kIntNameSize : kCharNameSize) - 1;
  if (lower.size() > nameMax || lower.find('[') != std::string::npos) {
    ReportError("CreateRegister : →" + Utf8(lower) + "←变量名过长或含有[");
    return false;
  }
  ScriptEngineState& s = State();
  const bool local = lower[0] == '_';
  if (regFlg == kRegInt) {
    IntTable& table = local ? s.game.localInt : s.global.globalInt;
    const int slot = RegisterInsertSlot(table, lower);
    if (slot < 0) {
      ReportError("CreateRegister : Int变量数量已达上限\n请用RegisterDelete指令删除Int变量");
      return false;
    }
    IntRegister& rec = table.slots[slot];
    CopyName(rec.name, sizeof rec.name, lower);
    std::memset(rec.values, 0, sizeof rec.values);
    rec.used = 1;
  } else {
    CharTable& table = local ? s.game.localChar : s.global.globalChar;
    const int slot = RegisterInsertSlot(table, lower);
    if (slot < 0) {
      ReportError("CreateRegister : Char变量数量已达上限\n请用RegisterDelete指令删除Char变量");
      return false;
    }
    CharRegister& rec = table.slots[slot];
    CopyName(rec.name, sizeof rec.name, lower);
    std::memset(rec.value, 0, sizeof rec.value);
    rec.used = 1;
  }
  return true;
}

bool DeleteRegister(std::string_view name) {
  platform::LockGuard guard(VariableLock());
  const std::string lower = LowerName(name);
  ScriptEngineState& s = State();
  int slot = -1;
  if (lower.empty() || (lower[0] != '_' && lower[0] != '@')) {
    ReportError(Utf8(name) + " : 不是变量");
  } else if (lower[0] == '@') {
    // Global names are looked up by scan and local names by probing. Int is tried before Char, so
    // only one register is removed.
    if ((slot = Scan(s.global.globalInt, lower)) >= 0) {
      IntRegister& rec = s.global.globalInt.slots[slot];
      rec.used = 0, rec.name[0] = 0, rec.values[0] = 0;
    } else if ((slot = Scan(s.global.globalChar, lower)) >= 0) {
      CharRegister& rec = s.global.globalChar.slots[slot];
      rec.used = 0, rec.name[0] = 0, rec.value[0] = 0;
    }
  } else {
    if ((slot = RegisterFind(s.game.localInt, lower)) >= 0) {
      IntRegister& rec = s.game.localInt.slots[slot];
      rec.used = 0, rec.name[0] = 0, rec.values[0] = 0;
    } else if ((slot = RegisterFind(s.game.localChar, lower)) >= 0) {
      CharRegister& rec = s.game.localChar.slots[slot];
      rec.used = 0, rec.name[0] = 0, rec.value[0] = 0;
    }
  }
  // A name that is not a register also reaches this point with slot -1, so it gets both reports.
  if (slot < 0) {
    ReportError("DeleteRegister : 找不到名为" + Utf8(name) + "的变量");
    return false;
  }
  return true;
}

int RegisterType(std::string_view name) {
  platform::LockGuard guard(VariableLock());
  if (name.empty()) return -1;
  const std::string lower = LowerName(name);
  // Only the base before any '[' is looked up, so "_a[5]" checks "_a".
  const std::string base = lower.substr(0, lower.find('['));
  ScriptEngineState& s = State();
  switch (lower[0]) {
    case '_':
      if (RegisterFind(s.game.localInt, base) >= 0) return 0;
      if (RegisterFind(s.game.localChar, base) >= 0) return 1;
      return -1;
    case '@':
      if (Scan(s.global.globalInt, base) >= 0) return 0;
      if (Scan(s.global.globalChar, base) >= 0) return 1;
      return -1;
    // ':' names are matched against this fixed list, not against the system variable table.
    case ':':
      if (lower == ":nameprefix" || lower == ":namesuffix") return 1;
      if (lower == ":superskipflg" || lower == ":skipflg" || lower == ":autoflg") return 0;
      return -1;
    default:
      return -1;
  }
}

int32_t IntRead(std::string_view name) {
  platform::LockGuard guard(VariableLock());
  if (name.empty()) return -1;
  ScriptEngineState& s = State();
  if (name[0] == ':') {
    const std::string lower = LowerName(name);
    int element = 0;
    const SystemVariable* var = FindSystemVariable(lower, &element);
    if (var == nullptr || var->kind == SysKind::kText) {
      ReportError("→" + Utf8(name) + "←未声明为系统Int变量");
      return -1;
    }
    // Int and flag variables read an int32 at `element`; any other non-text kind reads a single
    // byte.
    if (var->kind == SysKind::kInt || var->kind == SysKind::kFlag) {
      return static_cast<int32_t*>(var->field)[element];
    }
    return *static_cast<uint8_t*>(var->field);
  }
  const Parsed p = Split(name);
  // Split has already reported the problem.
  if (!p.ok) return -1;
  if (name[0] == '@') {
    const int slot = Scan(s.global.globalInt, p.base);
    if (slot < 0) {
      ReportError("→" + Utf8(p.base) + "←未声明为全局变量");
      return -1;
    }
    // Split has already limited the index to the value array's range.
    return s.global.globalInt.slots[slot].values[p.index];
  }
  if (name[0] == '_') {
    const int slot = RegisterFind(s.game.localInt, p.base);
    if (slot < 0) {
      ReportError("→" + Utf8(p.base) + "←未声明为本地Int变量");
      return -1;
    }
    return s.game.localInt.slots[slot].values[p.index];
  }
  return -1;
}

bool CharRead(std::string_view name, std::string* out) {
  platform::LockGuard guard(VariableLock());
  if (name.empty()) return false;
  const std::string lower = LowerName(name);
  ScriptEngineState& s = State();
  if (lower[0] == ':') {
    int element = 0;
    const SystemVariable* var = FindSystemVariable(lower, &element);
    if (var == nullptr || var->kind != SysKind::kText) {
      ReportError(Utf8(name) + "未声明为系统Char变量");
      return false;
    }
    // A system text is read up to kAffixSize bytes.
    out->assign(Cut(static_cast<const char*>(var->field), kAffixSize));
    return true;
  }
  // A name starting with neither '@' nor '_' has no table and is reported as undeclared.
  const CharTable* table = lower[0] == '@'   ? &s.global.globalChar
                           : lower[0] == '_' ? &s.game.localChar
                                             : nullptr;
  // The full lower-cased name, including any bracket, is looked up.
  const int slot = table != nullptr ? RegisterFind(*table, lower) : -1;
  if (slot < 0) {
    ReportError(Utf8(name) + "未声明为本地Char变量");
    return false;
  }
  out->assign(Cut(table->slots[slot].value, kCharValueSize));
  return true;
}

bool InsertRegister(std::string_view name, int32_t intValue, std::optional<std::string_view> text) {
  platform::LockGuard guard(VariableLock());
  if (name.empty() || (name[0] != '_' && name[0] != '@' && name[0] != ':')) {
    ReportError("InsertRegister : →" + Utf8(name) + "←不是变量");
    ReportError("InsertRegister : 找不到名为" + Utf8(name) + "的变量");
    return false;
  }
  ScriptEngineState& s = State();
  const std::string lower = LowerName(name);
  if (lower[0] == ':') {
    int element = 0;
    const SystemVariable* var = FindSystemVariable(lower, &element);
    // Only writable variables are accepted. Flag and byte kinds store 0 or 1 and write their first
    // element only.
    if (var != nullptr && var->writable) {
      switch (var->kind) {
        case SysKind::kInt:
          static_cast<int32_t*>(var->field)[element] = intValue;
          return true;
        case SysKind::kFlag:
          *static_cast<int32_t*>(var->field) = intValue != 0 ? 1 : 0;
          return true;
        case SysKind::kByte:
          *static_cast<uint8_t*>(var->field) = intValue != 0 ? 1 : 0;
          return true;
        case SysKind::kText: {
          const std::string_view value = text.value_or("");
          // kAffixSize includes the terminator, so at most kAffixSize-1 bytes fit.
          if (value.size() >= kAffixSize) {
            ReportError("→" + Utf8(name) + "←的字符串超过31字节，无法保存");
            return false;
          }
          char* field = static_cast<char*>(var->field);
          std::memset(field, 0, kAffixSize);
          std::memcpy(field, value.data(), value.size());
          return true;
        }
      }
    }
    ReportError("InsertRegister : 找不到名为" + Utf8(name) + "的变量");
    return false;
  }
  const Parsed p = Split(name);
  if (!p.ok) return false;
  if (lower[0] == '@') {
    if (const int slot = Scan(s.global.globalInt, p.base); slot >= 0) {
      s.global.globalInt.slots[slot].values[p.index] = intValue;
      return true;
    }
    if (const int slot = Scan(s.global.globalChar, lower); slot >= 0) {
      // A global Char is looked up by its full name; with no text given it stores an empty string.
      return StoreChar(s.global.globalChar.slots[slot], name, text.value_or(""));
    }
  } else if (text) {
    if (const int slot = RegisterFind(s.game.localChar, lower); slot >= 0) {
      return StoreChar(s.game.localChar.slots[slot], name, *text);
    }
  } else if (const int slot = RegisterFind(s.game.localInt, p.base); slot >= 0) {
    s.game.localInt.slots[slot].values[p.index] = intValue;
    return true;
  }
  ReportError("InsertRegister : 找不到名为" + Utf8(name) + "的变量");
  return false;
}

void ClearLocalRegisters() {
  platform::LockGuard guard(VariableLock());
  ScriptEngineState& s = State();
  // Zeroing the whole tables also resets probeLimit, so later lookups probe only as deep as new
  // inserts need.
  std::memset(&s.game.localInt, 0, sizeof s.game.localInt);
  std::memset(&s.game.localChar, 0, sizeof s.game.localChar);
}

}  // namespace nivar::script
