#include "patchtool/index_key.h"

namespace nivar::patchtool {

archive::IndexKeyTable ToolIndexKey() {
  archive::IndexKeyTable key = archive::DefaultIndexKey();
  // The build checks the setting, so a bad value cannot get this far.
  archive::ParseIndexKey(NIVAR_PATCH_INDEX_KEY, &key);
  return key;
}

}  // namespace nivar::patchtool
