/*
 * Loads a script into a ScriptBody. A loose file under the Script folder is used when present;
 * otherwise the script pack's entry is used and its body unscrambled with a random generator. A
 * thread's load also keeps the label header and body length in ScriptFiles, where FindLabel later
 * turns a label name into a body offset. Both sources are read under the script-load lock, and any
 * problem is reported only after the lock is released.
 */
#include "script/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "archive/archive_state.h"
#include "core/locks.h"
#include "core/report.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace nivar::script {
namespace {

std::string ThreadPrefix(int threadNo) {
  // Example: thread 3 gives "ThreadNo 3 : ".
  return "ThreadNo " + std::to_string(threadNo) + " : ";
}

// Loops over short reads; end of file or an error before `length` bytes fails the read.
bool ReadAll(int fd, void* buffer, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::read(fd, static_cast<uint8_t*>(buffer) + done, length - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// kAbsent lets the caller try the next source, while kFailed ends the load.
enum class Loaded { kDone, kAbsent, kFailed };

// Where a load puts what it read besides the body: a thread's label table and length, or
// nothing but the length for a buffer that belongs to no thread.
struct LoadTarget {
  uint8_t* header;
  uint32_t* length;
  archive::MsvcRand& rand;
};

// Problems are reported by the caller once the script-load lock is left, so that a message box
// waiting for the player never holds up other threads' loads.

// The loose file "Script\<name>" under the current folder, used as it stands.
Loaded LoadLoose(std::string_view name, ScriptBody& body, int threadNo, const LoadTarget& target,
                 std::string* problem) {
  std::string path = platform::ResolvePath("Script\\" + std::string(name));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file, or one that is not a regular file, counts as absent so the pack is tried.
  if (fd < 0) return Loaded::kAbsent;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Loaded::kAbsent;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  auto size = static_cast<uint64_t>(st.st_size);
  const std::string shown = ThreadPrefix(threadNo) + "剧本文件" + platform::GbkToUtf8(name);
  // The file must hold the whole header plus a body of 0 to kScriptBodySize bytes.
  if (size < archive::kScriptHeaderSize || size - archive::kScriptHeaderSize > kScriptBodySize) {
    ::close(fd);
    *problem = shown + " 的长度 " + std::to_string(size) + " 不在 " +
               std::to_string(archive::kScriptHeaderSize) + " 到 " +
               std::to_string(archive::kScriptHeaderSize + kScriptBodySize) + " 字节之间";
    return Loaded::kFailed;
  }
  auto length = static_cast<size_t>(size - archive::kScriptHeaderSize);
  uint8_t header[archive::kScriptHeaderSize];
  bool ok = ReadAll(fd, header, sizeof header) && ReadAll(fd, body.text, length);
  ::close(fd);
  if (!ok) {
    *problem = shown + " 读取时发生错误";
    return Loaded::kFailed;
  }
  // The header is copied only after both reads succeed, so a failed read leaves the thread's label
  // table as it was.
  if (target.header != nullptr) std::memcpy(target.header, header, sizeof header);
  // The body is terminated right after its last byte.
  body.text[length] = 0;
  *target.length = static_cast<uint32_t>(length);
  return Loaded::kDone;
}

// The script pack's entry, split and its body unscrambled.
Loaded LoadPacked(std::string_view name, ScriptBody& body, int threadNo, const LoadTarget& target,
                  std::string* problem) {
  archive::ArchiveState& archives = archive::Archive();
  if (archive::FindPackEntry(archives.scriptPack, name) < 0) return Loaded::kAbsent;
  ScriptFileState& files = ScriptFiles();
  int64_t n =
      archive::ReadScriptPackEntry(archives.scriptPack, name, files.staging, sizeof files.staging);
  if (n < 0) return Loaded::kFailed;  // reported by the pack
  if (static_cast<uint64_t>(n) < archive::kScriptHeaderSize) {
    *problem = ThreadPrefix(threadNo) + "剧本文件" + platform::GbkToUtf8(name) + " 只有 " +
               std::to_string(n) + " 字节，不足 " + std::to_string(archive::kScriptHeaderSize) +
               " 字节的标签表";
    return Loaded::kFailed;
  }
  auto length = static_cast<size_t>(n) - archive::kScriptHeaderSize;
  if (target.header != nullptr)
    std::memcpy(target.header, files.staging, archive::kScriptHeaderSize);
  std::memcpy(body.text, files.staging + archive::kScriptHeaderSize, length);
  // Unscrambling advances target.rand: the thread's own generator for LoadScript, or a separate
  // one for LoadScriptBody.
  archive::UnscrambleScriptBody(body.text, length, archives.scriptKey, target.rand);
  body.text[length] = 0;
  *target.length = static_cast<uint32_t>(length);
  return Loaded::kDone;
}

// Gives 1 on success and 0 after a report.
int Load(std::string_view name, ScriptBody& body, int threadNo, const LoadTarget& target) {
  Loaded loaded;
  std::string problem;
  {
    std::lock_guard lock(Locks().scriptLoad);
    loaded = LoadLoose(name, body, threadNo, target, &problem);
    if (loaded == Loaded::kAbsent) loaded = LoadPacked(name, body, threadNo, target, &problem);
  }
  // Found in neither source.
  if (loaded == Loaded::kAbsent) {
    problem = ThreadPrefix(threadNo) + "无法打开剧本文件" + platform::GbkToUtf8(name);
  }
  if (loaded != Loaded::kDone) {
    // An empty problem means the pack already reported the failure.
    if (!problem.empty()) ReportError(problem);
    return 0;
  }
  return 1;
}

}  // namespace

ScriptFileState& ScriptFiles() {
  // Created once and never freed, so it stays valid until the program exits.
  static ScriptFileState* state = new ScriptFileState{};
  return *state;
}

archive::MsvcRand& ThreadRand() {
  // Each thread has its own generator, seeded with 1 on first use; its state carries over from one
  // load to the next on that thread.
  thread_local archive::MsvcRand rand(1);
  return rand;
}

int LoadScript(std::string_view name, ScriptBody& body, int threadNo) {
  if (threadNo < 0 || threadNo >= kScriptThreadCount) {
    ReportError(ThreadPrefix(threadNo) + "线程编号超出范围，无法载入剧本文件" +
                platform::GbkToUtf8(name));
    return 0;
  }
  ScriptFileState& files = ScriptFiles();
  if (!Load(name, body, threadNo,
            {files.headers[threadNo], &files.bodyLengths[threadNo], ThreadRand()}))
    return 0;
  if (ScriptFiles().trace.load(std::memory_order_relaxed)) {
    char line[64];
    // Example: thread 3 loading "a.txt" logs "\nThreadNo 03\tScriptFile ++++a.txt++++\n\n".
    std::snprintf(line, sizeof line, "\nThreadNo %02d\tScriptFile ++++", threadNo);
    AppendThreadLog(threadNo, line + platform::GbkToUtf8(name) + "++++\n\n");
  }
  return 1;
}

// Loads a body without touching any thread's header or length, and gives its length, or -1 after a
// failure.
int64_t LoadScriptBody(std::string_view name, ScriptBody& body, int threadNo) {
  uint32_t length = 0;
  archive::MsvcRand rand;
  if (!Load(name, body, threadNo, {nullptr, &length, rand})) return -1;
  return length;
}

// Labels are read in order up to the first empty name. An offset equal to the body length is
// accepted and points at the terminator.
int FindLabel(std::string_view name, int32_t* pc, int threadNo) {
  if (threadNo < 0 || threadNo >= kScriptThreadCount) {
    ReportError(ThreadPrefix(threadNo) + "没有剧本编号 " + platform::GbkToUtf8(name) + " ");
    return 0;
  }
  const ScriptFileState& files = ScriptFiles();
  for (size_t i = 0; i < archive::kScriptLabelCount; ++i) {
    archive::ScriptLabelRecord label = archive::DecodeScriptLabel(files.headers[threadNo], i);
    std::string_view labelName(label.name, ::strnlen(label.name, sizeof label.name));
    if (labelName.empty()) break;
    if (labelName != name) continue;
    if (label.offset < 0 || static_cast<uint32_t>(label.offset) > files.bodyLengths[threadNo]) {
      ReportError(ThreadPrefix(threadNo) + "剧本标签 " + platform::GbkToUtf8(name) + " 的位置 " +
                  std::to_string(label.offset) + " 超出剧本正文的 " +
                  std::to_string(files.bodyLengths[threadNo]) + " 字节");
      return 0;
    }
    *pc = label.offset;
    return 1;
  }
  ReportError(ThreadPrefix(threadNo) + "没有剧本编号 " + platform::GbkToUtf8(name) + " ");
  return 0;
}

}  // namespace nivar::script
