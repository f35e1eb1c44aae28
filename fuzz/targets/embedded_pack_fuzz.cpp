// The patch tool's carried picture pack: walked as the tool lists it (pictures kept packed) and
// each picture streamed a block at a time as apply writes it, and unpacked whole; both readings
// must agree on the names, the sizes and the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "patchtool/embedded_pack.h"
#include "patchtool/picture_stream.h"

namespace {

using namespace nivar::patchtool;

// The picture's bytes through its stream; false when the stream fails.
bool StreamAll(const PackEntry& entry, std::vector<uint8_t>* out) {
  PictureStream stream(entry);
  uint8_t block[1000];
  for (;;) {
    std::span<const uint8_t> bytes;
    const ErrorText error = stream.Next(block, &bytes);
    if (!error.empty()) return false;
    if (bytes.size() > sizeof block) __builtin_trap();
    if (bytes.empty()) return true;
    out->insert(out->end(), bytes.begin(), bytes.end());
    if (out->size() > entry.Size()) __builtin_trap();  // never more than the picture's size
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> blob(data, size);
  std::vector<PackEntry> listed;
  const ErrorText listError = ListPackFrom(blob, &listed);
  std::vector<PackEntry> loaded;
  const ErrorText loadError = LoadPackFrom(blob, &loaded);
  UnpackedPictures unpacked;
  const ErrorText unpackError = unpackBin(blob, &unpacked);
  if (loadError.empty() && !unpackError.empty()) __builtin_trap();
  // Inflating can only fail more, never less, than walking the entries.
  if (!listError.empty() && loadError.empty()) __builtin_trap();
  if (!listError.empty()) return 0;
  if (listed.empty()) __builtin_trap();

  bool allStreamed = true;
  std::vector<std::vector<uint8_t>> streamed(listed.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    if (!IsPictureName(listed[i].Name)) __builtin_trap();
    if (StreamAll(listed[i], &streamed[i])) {
      if (streamed[i].size() != listed[i].Size()) __builtin_trap();
    } else {
      allStreamed = false;
    }
  }
  if (!loadError.empty()) return 0;
  // Whole and streamed readings are the same pictures.
  if (loaded.size() != listed.size() || !allStreamed) __builtin_trap();
  for (size_t i = 0; i < listed.size(); ++i) {
    if (loaded[i].Name != listed[i].Name || loaded[i].Data != streamed[i]) __builtin_trap();
    if (unpacked.at(loaded[i].Name) != loaded[i].Data) __builtin_trap();
  }
  return 0;
}
