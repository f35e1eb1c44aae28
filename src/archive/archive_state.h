// The archive subsystem's process-wide state: the three packs and the key tables in force.
#pragma once

#include "archive/pack_archive.h"
#include "archive/pack_format.h"

namespace nivar::archive {

struct ArchiveState {
  IndexKeyTable indexKey = DefaultIndexKey();
  ScriptKey scriptKey = DefaultScriptKey();
  PackArchive scriptPack;
  PackArchive picturePack;
  PackArchive soundPack;
};

ArchiveState& Archive();

// Reads "IndexKeyTable" and "ScriptKey" of section "SystemState" into Archive(). A missing or
// empty value gives the default; a malformed one is reported and gives the default. False when
// any value was malformed.
bool LoadKeysFromConfig();

}  // namespace nivar::archive
