/*
 * Builds one table of 21 script-visible ':' variables, each pointing at an engine field, and
 * answers name lookups against it. The table is made on the first call to Table and kept for the
 * program's life. FindSystemVariable matches an already lower-cased name and, for entries whose
 * count is not 1, takes a one-digit element suffix. BindSystemVariable repoints an entry's field,
 * so every later lookup reaches the new field.
 */
#include "script/system_variables.h"

#include <array>

#include "core/user_settings.h"
#include "script/engine_state.h"

namespace nivar::script {
namespace {

// Each pointer is taken from State() and Settings() when the table is first built, so entries
// refer to those objects' fields as they are at that moment.
std::array<SystemVariable, 21> MakeTable() {
  ScriptEngineState& s = State();
  GameSwitches& g = s.game.switches;
  GlobalSettings& gl = s.global.settings;
  return {{
      {":meshistoryflg", SysKind::kInt, true, &g.mesHistoryFlg},
      {":autointlayer", SysKind::kFlag, true, &g.autoIntLayer},
      {":intlayerstop", SysKind::kByte, true, &g.intLayerStop},
      {":gamecount", SysKind::kInt, true, &gl.gameCount},
      {":superskipflg", SysKind::kInt, true, &g.superSkipFlg},
      {":skipflg", SysKind::kInt, true, &g.skipFlg},
      {":autoflg", SysKind::kInt, true, &g.autoFlg},
      {":sceneflg", SysKind::kInt, true, &g.sceneFlg},
      {":hflg", SysKind::kInt, true, &g.hFlg},
      {":quicksaveflg", SysKind::kByte, false, &g.quickSaveFlg},
      {":rightclickflg", SysKind::kInt, true, &g.rightClickFlg},
      {":effectspeedflg", SysKind::kInt, false, &Settings().effectSpeed},
      {":mouseautomoveflg", SysKind::kInt, false, &gl.mouseAutoMoveFlg},
      {":messpeed", SysKind::kInt, false, &gl.mesSpeed},
      {":selectendflg", SysKind::kInt, false, &gl.selectEndFlg},
      {":optionnum", SysKind::kInt, true, gl.optionNum, kOptionNumbers},
      {":localoptionnum", SysKind::kInt, true, g.localOptionNum, kOptionNumbers},
      {":mousewaitsleeptime", SysKind::kInt, true, &g.mouseWaitSleepTime},
      {":systemmenuflg", SysKind::kInt, false, &gl.systemMenuFlg},
      {":nameprefix", SysKind::kText, true, gl.namePrefix},
      {":namesuffix", SysKind::kText, true, gl.nameSuffix},
  }};
}

std::array<SystemVariable, 21>& Table() {
  // A function-local static: built on the first call, and C++ makes that first build happen once
  // even when several threads call at the same time.
  static std::array<SystemVariable, 21> table = MakeTable();
  return table;
}

}  // namespace

const SystemVariable* FindSystemVariable(std::string_view lowerName, int* element) {
  for (const SystemVariable& var : Table()) {
    const std::string_view name = var.name;
    // A single-value entry needs an exact match and always selects element 0.
    if (var.count == 1) {
      if (lowerName == name) {
        *element = 0;
        return &var;
      }
      continue;
    }
    // One digit after the name picks the element.
    if (lowerName.size() == name.size() + 1 && lowerName.substr(0, name.size()) == name) {
      const char digit = lowerName.back();
      if (digit >= '0' && digit <= '9') {
        *element = digit - '0';
        return &var;
      }
    }
  }
  return nullptr;
}

bool BindSystemVariable(std::string_view name, void* field) {
  for (SystemVariable& var : Table()) {
    if (name.size() == std::string_view(var.name).size()) {
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i) {
        char c = name[i];
        // Only ASCII capitals are lowered here, so the caller's name may use either case while
        // table names stay lower-case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        same = c == var.name[i];
      }
      if (same) {
        // The entry is changed in place, so a pointer that FindSystemVariable already returned
        // sees the new field.
        var.field = field;
        return true;
      }
    }
  }
  return false;
}

}  // namespace nivar::script
