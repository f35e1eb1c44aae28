/*
 * Checks a pack against the engine's expectations and prints each problem it finds on stdout.
 * Every record is checked for its name, its bounds inside the data file and a case-insensitive
 * duplicate, then the decoded index area after the last record must be all zeros. Finally the
 * index is loaded into the engine's hash table, and each distinct name must be found there with
 * its own offset and size. `Checker` counts every problem but prints only the first
 * `kProblemsShown`. Its `unplaced` count lets the summary tell table overflow apart from a wrong
 * key table.
 */
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "archive/pack_table.h"
#include "pack_tool.h"

namespace nivar::packtool {
namespace {

// A wrong key table makes every record garbage; the first problems tell enough.
inline constexpr size_t kProblemsShown = 20;

// `problems` counts everything, including problems past the printed limit. When `unplaced` equals
// `problems`, every problem came from the table being unable to place records.
struct Checker {
  size_t problems = 0;
  size_t unplaced = 0;  // records the engine's table has no slot for
  void Problem(const std::string& text) {
    if (++problems <= kProblemsShown) std::printf("problem: %s\n", text.c_str());
  }
};

std::string Entry(size_t i, const archive::IndexRecord& record) {
  return "record " + std::to_string(i) + " \"" + ShownName(archive::RecordName(record)) + "\"";
}

}  // namespace

int RunVerify(const Keys& keys, const Args& args) {
  if (args.size() != 1) return Fail(kExitUsage, "verify needs PACK");
  PackPaths pack = PackPathsFor(args[0]);
  archive::IndexFile index;
  std::string error;
  if (!archive::ReadIndexFile(pack.index, keys.index, &index, &error)) {
    return Fail(kExitFailed, error);
  }
  std::error_code ec;
  uint64_t dataSize = std::filesystem::file_size(pack.data, ec);
  if (ec) return Fail(kExitFailed, "cannot open " + pack.data);

  Checker check;
  std::map<std::string, size_t> firstOf;  // lower-cased name -> record
  for (size_t i = 0; i < index.records.size(); ++i) {
    const archive::IndexRecord& record = index.records[i];
    std::string_view name = archive::RecordName(record);
    if (name.empty()) check.Problem(Entry(i, record) + " has an empty name");
    // The byte at `kEntryNameMax` is the last byte of the name field; if it is not NUL, the name
    // runs to the end of the field with no terminator.
    if (record.name[archive::kEntryNameMax] != '\0') {
      check.Problem(Entry(i, record) + " has a name of 24 bytes without an ending NUL");
    }
    // May wrap when `offset` is below the bias. The first test of the condition catches that case,
    // and comparing `size` against `dataSize - start` avoids overflowing `start + size`. For
    // example, with a data size of 1000, start 990 and size 20, the record fails because 20 > 10.
    uint64_t start = record.offset - archive::kDataOffsetBias;
    if (record.offset < archive::kDataOffsetBias || start > dataSize ||
        record.size > dataSize - start) {
      check.Problem(Entry(i, record) + " at offset " + std::to_string(record.offset) + " with " +
                    std::to_string(record.size) + " bytes lies outside the data file of " +
                    std::to_string(dataSize) + " bytes");
    }
    // Keyed by the lower-cased name, so "A.txt" and "a.TXT" collide. The map keeps the index of
    // the first record with that name, and later ones are reported against it.
    auto [it, inserted] = firstOf.emplace(archive::AnsiLower(name), i);
    if (!inserted) {
      check.Problem(Entry(i, record) + " repeats the name of record " + std::to_string(it->second));
    }
  }

  // Everything in the decoded area after the last record must be zero; nonzero bytes there usually
  // mean that the key table decoded garbage.
  size_t tailStart = index.records.size() * archive::kIndexRecordSize;
  if (index.area.find_first_not_of('\0', tailStart) != std::string::npos) {
    check.Problem(
        "the index does not decode to zeros after its last record: wrong key table, "
        "or a damaged index");
  }

  auto table = std::make_unique<archive::PackTable>();
  archive::PackTableBuild built = archive::BuildPackTable(
      *table, reinterpret_cast<const uint8_t*>(index.area.data()), index.area.size());
  // One summary problem for the whole table, also counted as unplaced, so that a pack whose only
  // fault is overflow still gets the overflow summary.
  if (built.dropped != 0) {
    check.Problem("the index holds " + std::to_string(index.records.size()) +
                  " records; the engine's table of " + std::to_string(table->tableSize) +
                  " slots places " + std::to_string(built.inserted) + " of them");
    ++check.unplaced;
  }
  // Visits one record per distinct name, in the order of the lower-cased names rather than record
  // order, so problems from this pass print sorted by name.
  for (const auto& [lower, i] : firstOf) {
    const archive::IndexRecord& record = index.records[i];
    int32_t slot = archive::FindPackSlot(*table, archive::RecordName(record));
    // A missing slot counts as unplaced only when the build dropped records; otherwise the lookup
    // failure is reported as a plain not-found.
    if (slot < 0 && built.dropped != 0) {
      check.Problem(Entry(i, record) + " has no slot in the engine's table and is never found");
      ++check.unplaced;
    } else if (slot < 0 || table->slots[slot].offset != record.offset ||
               table->slots[slot].size != record.size) {
      check.Problem(Entry(i, record) + " is not found by name");
    }
  }

  if (check.problems != 0) {
    std::printf("%zu problems", check.problems);
    if (check.problems > kProblemsShown) std::printf(" (the first %zu shown)", kProblemsShown);
    // Only when every counted problem was a placement problem does the summary blame the table's
    // capacity; any other mix points to the key table.
    if (check.problems == check.unplaced) {
      std::printf("; the engine's table cannot place %zu of the records, so it never reads them\n",
                  built.dropped);
    } else {
      std::printf("; a wrong key table garbles every record: `nivar-pack key` recovers it\n");
    }
    return kExitFailed;
  }
  std::printf("OK: %zu entries, %llu data bytes, probe limit %d\n", index.records.size(),
              static_cast<unsigned long long>(dataSize), table->probeLimit);
  return kExitOk;
}

}  // namespace nivar::packtool
