/*
 * Extracts pack entries into a folder. RunExtract decodes the index with the index key, opens the
 * data file and walks the records in index order; ReadEntry reads each wanted record's bytes by
 * offset, script mode unscrambles them, and WriteNew writes them under the name SafeFileName
 * makes. Names are matched lower-cased in GBK, and a name seen again is skipped with a warning,
 * since the engine reads only its first record. A failed entry does not stop the rest: the run
 * goes on and exits failed, and requested names that matched no record are reported at the end.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "pack_tool.h"
#include "platform/encoding.h"

namespace nivar::packtool {
namespace {

namespace fs = std::filesystem;

// A file name that stays inside the target folder whatever the entry name holds.
std::string SafeFileName(std::string_view entryName) {
  // Path separators and control characters become '_'; an empty name becomes "_" and ".." becomes
  // "_..", so a name cannot point at the folder itself or its parent.
  std::string name = ShownName(entryName);
  for (char& c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

bool ReadEntry(std::ifstream& data, uint64_t dataSize, const archive::IndexRecord& record,
               std::string* bytes, std::string* error) {
  // Offsets are stored with kDataOffsetBias added. The subtraction may wrap below the bias, but
  // the first test on the next line rejects that case before start matters.
  uint64_t start = record.offset - archive::kDataOffsetBias;
  // Size is compared against the space left rather than adding start and size, so the sum cannot
  // overflow. With the bias plus 10 as offset, size 5 and a 12-byte file, start is 10 and 5 > 2
  // fails.
  if (record.offset < archive::kDataOffsetBias || start > dataSize ||
      record.size > dataSize - start) {
    *error = "record points outside the data file";
    return false;
  }
  bytes->resize(record.size);
  // Clears a failed state left by an earlier entry, so the seek and read work.
  data.clear();
  data.seekg(static_cast<std::streamoff>(start));
  data.read(bytes->data(), static_cast<std::streamsize>(record.size));
  if (!data) {
    *error = "cannot read the data file";
    return false;
  }
  return true;
}

// Never follows a link planted in the target folder.
bool WriteNew(const fs::path& path, std::string_view bytes) {
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link; an existing regular
  // file is truncated and overwritten.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  // write may store fewer bytes than asked, so the loop continues; a zero or negative result stops
  // it, and the size check then returns false.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // A failed close also counts as a failed write.
  return ::close(fd) == 0 && done == bytes.size();
}

}  // namespace

int RunExtract(const Keys& keys, const Args& args) {
  bool scripts = false;
  std::string folder = ".";
  Args positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--scripts") {
      scripts = true;
    } else if (args[i] == "-o" && i + 1 < args.size()) {
      folder = args[++i];
    } else if (args[i].starts_with("-")) {
      return Fail(kExitUsage, "unknown extract option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.empty()) return Fail(kExitUsage, "extract needs PACK");
  PackPaths pack = PackPathsFor(positional[0]);
  archive::IndexFile index;
  std::string error;
  if (!archive::ReadIndexFile(pack.index, keys.index, &index, &error)) {
    return Fail(kExitFailed, error);
  }
  std::ifstream data(pack.data, std::ios::binary);
  std::error_code ec;
  uint64_t dataSize = fs::file_size(pack.data, ec);
  if (!data || ec) return Fail(kExitFailed, "cannot open " + pack.data);
  // A failure here is not reported; WriteNew fails and reports each entry instead.
  fs::create_directories(folder, ec);

  std::set<std::string> wanted;  // lower-cased; empty: every entry
  for (size_t i = 1; i < positional.size(); ++i) {
    // Requested names go through the same GBK conversion and lower-casing as the record names.
    wanted.insert(archive::AnsiLower(platform::Utf8ToGbk(positional[i])));
  }
  std::set<std::string> done;   // lower-cased entry names already written
  std::set<std::string> files;  // file names already written
  bool ok = true;
  for (const archive::IndexRecord& record : index.records) {
    std::string_view name = archive::RecordName(record);
    std::string lower = archive::AnsiLower(name);
    if (!wanted.empty() && !wanted.contains(lower)) continue;
    // Because done holds lower-cased names, "A" after "a" is skipped here with a warning.
    if (!done.insert(lower).second) {
      Warn("\"" + ShownName(name) + "\" occurs again; only its first record is read by the engine");
      continue;
    }
    std::string fileName = SafeFileName(name);
    // Entry names that differ but sanitize alike collide: "a/b" becomes "a_b", the same as an
    // entry called "a_b", and the second is refused instead of overwriting the first.
    if (!files.insert(fileName).second) {
      Fail(kExitFailed, "\"" + ShownName(name) + "\" would overwrite " + fileName);
      ok = false;
      continue;
    }
    std::string bytes;
    if (!ReadEntry(data, dataSize, record, &bytes, &error) ||
        (scripts && !UnscrambleScriptImage(&bytes, keys.script, ShownName(name)))) {
      // An unscramble failure leaves error empty, so no message is printed here; the text is
      // cleared for the next entry.
      if (!error.empty()) Fail(kExitFailed, "\"" + ShownName(name) + "\": " + error);
      error.clear();
      ok = false;
      continue;
    }
    if (!WriteNew(fs::path(folder) / fileName, bytes)) {
      Fail(kExitFailed, "cannot write " + (fs::path(folder) / fileName).string());
      ok = false;
    }
  }
  // Reported by their GBK lower-cased form, as stored in wanted.
  for (const std::string& name : wanted) {
    if (!done.contains(name)) {
      Fail(kExitFailed, "no entry " + ShownName(name));
      ok = false;
    }
  }
  return ok ? kExitOk : kExitFailed;
}

}  // namespace nivar::packtool
