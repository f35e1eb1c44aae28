#include <span>

#include "patchtool/embedded_pack.h"

// Placed by the build (embedded_blob.cpp.in) around the pack's bytes.
extern "C" const unsigned char nivar_patch_pack_begin[];
extern "C" const unsigned char nivar_patch_pack_end[];

namespace nivar::patchtool {

ErrorText LoadPack(std::vector<PackEntry>* entries) {
  return ListPackFrom(std::span<const uint8_t>(nivar_patch_pack_begin, nivar_patch_pack_end),
                      entries);
}

}  // namespace nivar::patchtool
