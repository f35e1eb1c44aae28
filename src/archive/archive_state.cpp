/*
 * Keeps the archive state for the whole process in one heap object that is never freed, and fills
 * its index and script keys from the SystemState section of the configuration. Each key is first
 * set to its default, so an empty or missing value keeps the default, and a malformed one is
 * reported and also keeps it.
 */
#include "archive/archive_state.h"

#include <string>

#include "platform/encoding.h"
#include "core/config.h"
#include "core/report.h"

namespace nivar::archive {

ArchiveState& Archive() {
  // Never destroyed: threads that outlive shutdown may still read a pack.
  static ArchiveState* state = new ArchiveState();
  return *state;
}

bool LoadKeysFromConfig() {
  ArchiveState& state = Archive();
  state.indexKey = DefaultIndexKey();
  state.scriptKey = DefaultScriptKey();
  bool ok = true;
  std::string index = ReadConfigString("SystemState", "IndexKeyTable", "");
  if (!index.empty() && !ParseIndexKey(index, &state.indexKey)) {
    ReportError("NIVAR.INI 中 IndexKeyTable 的值“" + platform::GbkToUtf8(index) +
                "”不是 46 个可打印 ASCII 字符，使用默认值");
    ok = false;
  }
  std::string script = ReadConfigString("SystemState", "ScriptKey", "");
  if (!script.empty() && !ParseScriptKey(script, &state.scriptKey)) {
    ReportError("NIVAR.INI 中 ScriptKey 的值“" + platform::GbkToUtf8(script) +
                "”不是 12 个可打印 ASCII 字符，使用默认值");
    ok = false;
  }
  return ok;
}

}  // namespace nivar::archive
