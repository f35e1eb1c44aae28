/*
 * Creates a pack from files and folders. RunCreate parses its options, CollectInputs turns the
 * inputs into disk paths paired with entry names, and CheckInputs reports every name, count and
 * size problem before anything is written. Entry names are bare file names converted from UTF-8 to
 * GBK. Each input then goes into a PackWriter, scrambled first in script mode, and Finish writes
 * the index under the given or a random seed. On any failure after opening, both the data file and
 * the index file are removed.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include "archive/pack_table.h"
#include "archive/script_codec.h"
#include "pack_tool.h"
#include "platform/encoding.h"

namespace nivar::packtool {
namespace {

namespace fs = std::filesystem;

// path is where the bytes are read from; name is the entry name stored in the pack.
struct Input {
  std::string path;
  std::string name;  // GBK
};

// A folder contributes its regular files sorted by path, so the entry order does not depend on the
// directory listing; a subfolder or any other non-regular entry fails the whole run. A repeated
// path is not dropped here; CheckInputs reports the repeated name.
bool CollectInputs(const Args& paths, std::vector<Input>* inputs) {
  for (const std::string& path : paths) {
    std::error_code ec;
    // An error from the query counts as not a folder, and the path then ends in the no-such branch
    // unless it is a regular file.
    if (fs::is_directory(path, ec)) {
      std::vector<fs::path> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
        if (!entry.is_regular_file()) {
          Fail(kExitFailed,
               entry.path().string() + " is not a regular file; entry names carry no folder part");
          return false;
        }
        files.push_back(entry.path());
      }
      if (ec) {
        Fail(kExitFailed, "cannot read folder " + path);
        return false;
      }
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) {
        inputs->push_back({file.string(), platform::Utf8ToGbk(file.filename().string())});
      }
    } else if (fs::is_regular_file(path, ec)) {
      inputs->push_back({path, platform::Utf8ToGbk(fs::path(path).filename().string())});
    } else {
      Fail(kExitFailed, "no such file or folder: " + path);
      return false;
    }
  }
  return true;
}

// A name the engine's table cannot place: near a full table, the free slots left may lie off the
// name's probe sequence.
bool AllPlaced(const std::vector<Input>& inputs) {
  auto table = std::make_unique<archive::PackTable>();
  archive::ClearPackTable(*table, archive::PackTableSize());
  bool ok = true;
  for (const Input& input : inputs) {
    // A trial insert into an empty table with a dummy offset and size of 1; a negative result
    // means no slot was found. The loop carries on so every unplaceable name is reported.
    if (archive::InsertPackSlot(*table, input.name, archive::kDataOffsetBias, 1) < 0) {
      Fail(kExitFailed, "entry name \"" + ShownName(input.name) +
                            "\" finds no free slot in the engine's table, which would never "
                            "read it; rename it or leave out other entries");
      ok = false;
    }
  }
  return ok;
}

// Every name problem at once, so one run shows them all.
bool CheckInputs(const std::vector<Input>& inputs) {
  bool ok = true;
  // The record area holds 10000, but the engine reads no more than its table has slots.
  const size_t slots = static_cast<size_t>(archive::PackTableSize());
  // Too many inputs is reported, and the name checks below still run.
  if (inputs.size() > slots) {
    Fail(kExitFailed, std::to_string(inputs.size()) + " inputs; the engine reads at most " +
                          std::to_string(slots) + " entries of a pack (the slots of its table)");
    ok = false;
  }
  std::set<std::string> seen;
  for (const Input& input : inputs) {
    // The length is counted in GBK bytes, from 1 to kEntryNameMax.
    if (input.name.empty() || input.name.size() > archive::kEntryNameMax) {
      Fail(kExitFailed, "entry name \"" + ShownName(input.name) + "\" has " +
                            std::to_string(input.name.size()) + " bytes; at most 23 fit");
      ok = false;
    }
    // Names are compared lower-cased; the second of two names differing only in case is reported.
    if (!seen.insert(archive::AnsiLower(input.name)).second) {
      Fail(kExitFailed, "entry name \"" + ShownName(input.name) +
                            "\" occurs twice (names are compared regardless of case)");
      ok = false;
    }
    std::error_code ec;
    uintmax_t size = fs::file_size(input.path, ec);
    // A size error, an empty file and a file over 4294967295 bytes are each rejected.
    if (ec || size == 0 || size > UINT32_MAX) {
      Fail(kExitFailed, input.path + ": an entry holds 1 to 4294967295 bytes");
      ok = false;
    }
  }
  // The trial placement runs only when all other checks have passed.
  return ok && AllPlaced(inputs);
}

}  // namespace

int RunCreate(const Keys& keys, const Args& args) {
  bool scripts = false;
  bool seeded = false;
  uint32_t seed = 0;
  Args positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--scripts") {
      scripts = true;
    } else if (args[i] == "--seed" && i + 1 < args.size()) {
      try {
        // Base 0 takes "0x1F" as hex, "010" as octal and anything else as decimal; stoul throws on
        // non-numbers and out-of-range values. Where unsigned long is 64 bits the cast keeps the
        // low 32 bits, so "0x1FFFFFFFF" becomes 0xFFFFFFFF.
        seed = static_cast<uint32_t>(std::stoul(args[++i], nullptr, 0));
      } catch (const std::exception&) {
        return Fail(kExitUsage, "--seed needs a number");
      }
      seeded = true;
    } else if (args[i].starts_with("--")) {
      return Fail(kExitUsage, "unknown create option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() < 2) return Fail(kExitUsage, "create needs PACK and INPUT...");
  // The seed is printed at the end, so a random run can be repeated with --seed.
  if (!seeded) seed = std::random_device{}();

  std::vector<Input> inputs;
  if (!CollectInputs(Args(positional.begin() + 1, positional.end()), &inputs)) return kExitFailed;
  if (!CheckInputs(inputs)) return kExitFailed;

  PackPaths pack = PackPathsFor(positional[0]);
  std::error_code ec;
  fs::path folder = fs::path(pack.data).parent_path();
  // A failure here is not reported; Open reports it when the file cannot be made.
  if (!folder.empty()) fs::create_directories(folder, ec);
  archive::PackWriter writer;
  std::string error;
  bool ok = writer.Open(pack.data, &error);
  for (size_t i = 0; ok && i < inputs.size(); ++i) {
    const Input& input = inputs[i];
    // Script mode reads the whole file, scrambles it with the script key and adds it from memory;
    // otherwise the writer reads the file itself. Chaining through ok stops at the first failure.
    if (scripts) {
      std::string file;
      ok = ReadWholeFile(input.path, &file);
      if (!ok) error = "cannot read " + input.path;
      ok = ok && ScrambleScriptImage(&file, keys.script, input.path) &&
           writer.Add(input.name, file, 0, &error);
    } else {
      ok = writer.AddFile(input.name, input.path, 0, &error);
    }
  }
  ok = ok && writer.Finish(pack.index, seed, keys.index, &error);
  if (!ok) {
    fs::remove(pack.data, ec);
    fs::remove(pack.index, ec);
    // When no error text was set, the run exits failed without printing a message here.
    return error.empty() ? kExitFailed : Fail(kExitFailed, error);
  }
  // The writer's position after Finish is given as the count of data bytes.
  std::printf("%zu entries, %llu data bytes, seed 0x%08X\n", inputs.size(),
              static_cast<unsigned long long>(writer.position()), seed);
  return kExitOk;
}

}  // namespace nivar::packtool
