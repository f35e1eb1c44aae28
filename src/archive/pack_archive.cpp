/*
 * Opens and reads packs. Opening first reads the index file, which must have one exact length. It
 * unscrambles the index with the seed stored after its record area and hashes the records into the
 * pack table. The picture pack then keeps its data file open and reads each entry with pread. The
 * script pack copies its data file into a fixed-size memory block once and serves entries from
 * there. Both files are held under a shared lock. Every open starts by closing, and reads take the
 * archive lock, so lookups and reads see one table at a time.
 */
#include "archive/pack_archive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "archive/archive_state.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "core/locks.h"
#include "core/report.h"

namespace nivar::archive {
namespace {

std::string Shown(std::string_view gbk) {
  return platform::GbkToUtf8(gbk);
}

// Opens for reading with a shared lock: while the game runs, the patch tool cannot take its
// exclusive one, and while the patch tool works, the game cannot open the pack.
int OpenShared(std::string_view gamePath) {
  // Yields -1 if the file is missing or the lock is already held; LOCK_NB makes the call fail
  // rather than wait.
  int fd = ::open(platform::ResolvePath(gamePath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A failed fstat gives 0, which the index length check then refuses.
uint64_t FileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Reads up to `length` bytes from `position`; the count read.
size_t ReadAt(int fd, void* buffer, size_t length, uint64_t position) {
  // pread may return fewer bytes than asked, so it repeats until done; end of file or an error
  // stops it with a partial count.
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd, static_cast<uint8_t*>(buffer) + done, length - done,
                        static_cast<off_t>(position + done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

enum class IndexLoad { kLoaded, kMissing, kFailed };

// Reads, unscrambles and hashes the index. kMissing (no message) when the file does not open;
// kFailed when a problem was reported. `allocationMessage` is the opener's text for a failed
// allocation.
IndexLoad LoadIndex(PackArchive& pack, std::string_view indexPath,
                    std::string_view allocationMessage) {
  // The name is stored and the table cleared before the open is tried, so even a missing index
  // leaves an empty table in which every lookup fails.
  pack.indexFileName = indexPath;
  ClearPackTable(pack.table, PackTableSize());
  int fd = OpenShared(indexPath);
  if (fd < 0) return IndexLoad::kMissing;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kIndexFileSize]);
  if (!block) {
    ::close(fd);
    ReportError(allocationMessage);
    return IndexLoad::kFailed;
  }
  uint64_t size = FileSize(fd);
  // Reads only when the size matches exactly; otherwise got stays 0 and the report gives the
  // actual size.
  size_t got = size == kIndexFileSize ? ReadAt(fd, block.get(), kIndexFileSize, 0) : 0;
  ::close(fd);
  if (got != kIndexFileSize) {
    char text[256];
    std::snprintf(text, sizeof text, "的长度是 %" PRIu64 " 字节，应为 %zu 字节", size,
                  kIndexFileSize);
    ReportError("封包索引文件 " + Shown(indexPath) + " " + text);
    return IndexLoad::kFailed;
  }
  uint32_t seed = ReadLe32(block.get() + kIndexAreaSize);
  ApplyIndexCipher(block.get(), kIndexAreaSize, seed, Archive().indexKey);
  PackTableBuild built = BuildPackTable(pack.table, block.get(), kIndexAreaSize);
  // Dropped records are reported, yet the index still counts as loaded.
  if (built.dropped != 0) {
    ReportError("封包索引文件 " + Shown(indexPath) + " 中有 " + std::to_string(built.dropped) +
                " 个条目无法放入散列表，这些条目无法读取");
  }
  return IndexLoad::kLoaded;
}

// Offsets carry a bias of kDataOffsetBias, and the checks run in this order. Example: offset
// bias+10, size 20, dataSize 25 gives start 10, and 20 > 15 is refused. Because start is compared
// with dataSize first, dataSize - start cannot wrap.
bool RecordFits(std::string_view name, uint64_t offset, uint32_t size, uint64_t dataSize,
                size_t capacity) {
  if (offset < kDataOffsetBias) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %" PRId64 " %" PRIu32, static_cast<int64_t>(offset),
                  static_cast<uint32_t>(offset - kDataOffsetBias));
    ReportError("移动封包数据内 " + Shown(name) + " 的文件指针时\n发生错误" + numbers);
    return false;
  }
  if (size > capacity) {
    ReportError("封包数据内的 " + Shown(name) + " 有 " + std::to_string(size) +
                " 字节，超过读取缓冲区的 " + std::to_string(capacity) + " 字节");
    return false;
  }
  uint64_t start = offset - kDataOffsetBias;
  if (start > dataSize || size > dataSize - start) {
    ReportError("读取封包数据内的 " + Shown(name) + " 时\n发生错误");
    return false;
  }
  return true;
}

}  // namespace

// Resets the handle, sizes and block, while the table and names stay in place, so lookups still
// succeed after a close but reads return -1.
void ClosePack(PackArchive& pack) {
  if (pack.dataFile >= 0) ::close(pack.dataFile);
  pack.dataFile = -1;
  pack.dataSize = 0;
  pack.memoryBlock.reset();
  pack.memorySize = 0;
}

void CloseScriptPack(PackArchive& pack) {
  ClosePack(pack);
}

// A missing index stays silent here. A missing data file leaves the table loaded with dataFile at
// -1, so FindPackEntry finds names that ReadPackEntry then refuses.
void OpenPack(PackArchive& pack, std::string_view indexPath, std::string_view dataPath) {
  ClosePack(pack);
  if (LoadIndex(pack, indexPath, "无法创建用于读取封包的内存") != IndexLoad::kLoaded) return;
  pack.dataFileName = dataPath;
  pack.dataFile = OpenShared(dataPath);
  if (pack.dataFile < 0) return;
  pack.dataSize = FileSize(pack.dataFile);
  ::posix_fadvise(pack.dataFile, 0, 0, POSIX_FADV_RANDOM);
}

void OpenScriptPack(PackArchive& pack, std::string_view indexPath, std::string_view dataPath) {
  ClosePack(pack);
  // Unlike the picture pack, a missing index is reported here.
  switch (LoadIndex(pack, indexPath, "无法创建内存封包索引读取用内存")) {
    case IndexLoad::kLoaded:
      break;
    case IndexLoad::kMissing:
      ReportError("无法打开封包索引文件");
      return;
    case IndexLoad::kFailed:
      return;
  }
  pack.dataFileName = dataPath;
  int fd = OpenShared(dataPath);
  if (fd < 0) {
    ReportError("无法打开内存封包数据文件");
    return;
  }
  uint64_t size = FileSize(fd);
  // A file that is too large is reported but still opened; only its first kScriptPackMemorySize
  // bytes are read.
  if (size > kScriptPackMemorySize) {
    ReportError("内存封包数据文件 " + Shown(dataPath) + " 超过 " +
                std::to_string(kScriptPackMemorySize) + " 字节，超出部分无法读取");
  }
  size_t wanted = size < kScriptPackMemorySize ? static_cast<size_t>(size) : kScriptPackMemorySize;
  // The block always has the full size; memorySize records what was actually read and bounds every
  // later read.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kScriptPackMemorySize]);
  if (!block) {
    ::close(fd);
    ReportError("无法创建内存封包读取用内存");
    return;
  }
  size_t got = ReadAt(fd, block.get(), wanted, 0);
  if (got != wanted) {
    ::close(fd);
    ReportError("无法打开内存封包数据文件");
    return;
  }
  // The descriptor stays open, and with it the shared lock, even though all reads come from
  // memory.
  pack.dataFile = fd;
  pack.dataSize = size;
  pack.memoryBlock = std::move(block);
  pack.memorySize = got;
}

int32_t FindPackEntry(const PackArchive& pack, std::string_view name) {
  return FindPackSlot(pack.table, name);
}

// Returns -1 when the name is absent, the data file is closed, the record does not fit, or the
// read comes up short. *slot is set as soon as the name is found, even if the read then fails.
int64_t ReadPackEntry(const PackArchive& pack, std::string_view name, void* buffer, size_t capacity,
                      int32_t* slot) {
  std::lock_guard lock(Locks().archive);
  int32_t found = FindPackEntry(pack, name);
  if (found < 0) return -1;
  *slot = found;
  const PackSlot& entry = pack.table.slots[found];
  if (pack.dataFile < 0) return -1;
  if (!RecordFits(name, entry.offset, entry.size, pack.dataSize, capacity)) return -1;
  if (ReadAt(pack.dataFile, buffer, entry.size, entry.offset - kDataOffsetBias) != entry.size) {
    ReportError("读取封包数据内的 " + Shown(name) + " 时\n发生错误");
    return -1;
  }
  return entry.size;
}

int64_t ReadScriptPackEntry(const PackArchive& pack, std::string_view name, void* buffer,
                            size_t capacity) {
  std::lock_guard lock(Locks().archive);
  int32_t found = FindPackEntry(pack, name);
  // The bounds come from memorySize, not dataSize, so entries beyond the part that was loaded are
  // refused.
  if (found < 0 || !pack.memoryBlock) return -1;
  const PackSlot& entry = pack.table.slots[found];
  // The script pack lives in memory and is addressed by the offset's low 32 bits only.
  uint64_t offset = static_cast<uint32_t>(entry.offset);
  if (!RecordFits(name, offset, entry.size, pack.memorySize, capacity)) return -1;
  // RecordFits has already checked that start + size stays within memorySize and that size is at
  // most capacity.
  std::memcpy(buffer, pack.memoryBlock.get() + (offset - kDataOffsetBias), entry.size);
  return entry.size;
}

}  // namespace nivar::archive
