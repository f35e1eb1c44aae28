/*
 * Decodes a pack's index with the chosen key table and prints one tab-separated line per record:
 * the name converted from GBK to UTF-8, then the stored offset, size and flags.
 */
#include <cinttypes>
#include <cstdio>

#include "pack_tool.h"

namespace nivar::packtool {

int RunList(const Keys& keys, const Args& args) {
  if (args.size() != 1) return Fail(kExitUsage, "list needs PACK");
  archive::IndexFile index;
  std::string error;
  if (!archive::ReadIndexFile(PackPathsFor(args[0]).index, keys.index, &index, &error)) {
    return Fail(kExitFailed, error);
  }
  for (const archive::IndexRecord& record : index.records) {
    std::printf("%s\t%" PRIu64 "\t%" PRIu32 "\t%" PRIu32 "\n",
                ShownName(archive::RecordName(record)).c_str(), record.offset, record.size,
                record.flags);
  }
  return kExitOk;
}

}  // namespace nivar::packtool
