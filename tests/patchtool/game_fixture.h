// A game's picture pack made for a test: "CGPACK.pak" and a 400004-byte "CGPACK.idx".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/pack_format.h"

namespace nivar::patchtool::testing {

struct FixtureRecord {
  std::string name;
  std::vector<uint8_t> data;
  uint32_t flags = 0;
  // Recorded with an offset below the data file's start (and no bytes of its own).
  bool beforeData = false;
};

struct GameOptions {
  uint32_t seed = 0x5EED1234;
  uint64_t gapBytes = 0;       // unreferenced bytes before each entry
  uint64_t trailingBytes = 0;  // unreferenced bytes at the end
  uint64_t firstEntryAt = 0;   // position of the first entry; below it the file is a hole
  archive::IndexKeyTable key = archive::DefaultIndexKey();
};

struct GameFiles {
  std::string folder;
  std::string pakPath;
  std::string idxPath;
};

GameFiles WriteGame(const std::string& folder, const std::vector<FixtureRecord>& records,
                    const GameOptions& options = {});

// Deterministic bytes that compress somewhat, different for each `salt`.
std::vector<uint8_t> PatternBytes(size_t size, uint32_t salt);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
uint64_t FileSize(const std::string& path);

}  // namespace nivar::patchtool::testing
