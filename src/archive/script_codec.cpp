/*
 * Builds and reads script label tables, and scrambles or unscrambles script bodies. Both body
 * directions run the same XOR over even offsets. They differ only in how the seed byte is found:
 * unscrambling reads it from the stored last byte, while scrambling must choose a stored last byte
 * that unscrambles to the plain one.
 */
#include "archive/script_codec.h"

#include <cstring>

namespace nivar::archive {
namespace {

void ApplyScriptCipher(uint8_t* body, size_t length, const ScriptKey& key, MsvcRand& rand) {
  // Only even offsets are changed: a 5-byte body changes at 0, 2 and 4, one draw each.
  for (size_t i = 0; i < length; i += 2) {
    body[i] ^= static_cast<uint8_t>(key[static_cast<size_t>(rand.Next()) % kScriptKeyLength]);
  }
}

// The generator's output after `draws` draws from `seed`, by squaring the step (a x + c).
int DrawAt(uint32_t seed, uint64_t draws) {
  uint32_t mul = 1, add = 0;
  uint32_t stepMul = 214013u, stepAdd = 2531011u;
  // Square-and-multiply on the affine step: each set bit of draws folds the current power into mul
  // and add. For example, draws = 1 gives mul 214013 and add 2531011.
  for (uint64_t n = draws; n != 0; n >>= 1) {
    if (n & 1) {
      mul *= stepMul;
      add = add * stepMul + stepAdd;
    }
    stepAdd = stepAdd * stepMul + stepAdd;
    stepMul *= stepMul;
  }
  uint32_t state = seed * mul + add;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

}  // namespace

bool EncodeScriptHeader(const std::vector<ScriptLabel>& labels, std::string* header,
                        std::string* error) {
  if (labels.size() > kScriptLabelCount) {
    *error = "more than " + std::to_string(kScriptLabelCount) + " labels";
    return false;
  }
  std::string bytes(kScriptHeaderSize, '\0');
  for (size_t i = 0; i < labels.size(); ++i) {
    const ScriptLabel& label = labels[i];
    if (label.name.empty() || label.name.size() >= kScriptLabelNameSize ||
        label.name.find('\0') != std::string::npos) {
      *error = "label name \"" + label.name + "\" must have 1 to 31 bytes";
      return false;
    }
    char* entry = bytes.data() + i * kScriptLabelSize;
    std::memcpy(entry, label.name.data(), label.name.size());
    // Unused entries stay zero, as do the bytes after each name.
    WriteLe32(reinterpret_cast<uint8_t*>(entry + kScriptLabelNameSize),
              static_cast<uint32_t>(label.offset));
  }
  *header = std::move(bytes);
  return true;
}

ScriptLabelRecord DecodeScriptLabel(const uint8_t* header, size_t index) {
  ScriptLabelRecord record{};
  const uint8_t* entry = header + index * kScriptLabelSize;
  std::memcpy(record.name, entry, kScriptLabelNameSize);
  record.offset = static_cast<int32_t>(ReadLe32(entry + kScriptLabelNameSize));
  return record;
}

void UnscrambleScriptBody(uint8_t* body, size_t length, const ScriptKey& key, MsvcRand& rand) {
  if (length == 0) return;
  // The last byte is read before the cipher runs, because the cipher may scramble it too.
  rand.Seed(ScriptSeed(body[length - 1]));
  ApplyScriptCipher(body, length, key, rand);
}

bool ScrambleScriptBody(uint8_t* body, size_t length, const ScriptKey& key) {
  if (length == 0) return true;
  const uint8_t plainLast = body[length - 1];
  uint8_t storedLast = plainLast;
  // With even length the last byte sits at an odd offset and is left unscrambled, so it is its own
  // seed.
  if (length % 2 == 1) {
    // Example: length 5 scrambles offsets 0, 2 and 4, so the last byte takes the 3rd draw.
    const uint64_t lastDraw = (length - 1) / 2 + 1;
    bool found = false;
    // Every stored value is tried; each one gives its own seed and therefore its own key byte at
    // that draw.
    for (int s = 0; s < 256 && !found; ++s) {
      auto stored = static_cast<uint8_t>(s);
      auto r = static_cast<size_t>(DrawAt(ScriptSeed(stored), lastDraw));
      if ((stored ^ static_cast<uint8_t>(key[r % kScriptKeyLength])) == plainLast) {
        storedLast = stored;
        found = true;
      }
    }
    // The body has not been touched yet, so returning here leaves it unchanged.
    if (!found) return false;
  }
  MsvcRand rand(ScriptSeed(storedLast));
  ApplyScriptCipher(body, length, key, rand);
  return true;
}

}  // namespace nivar::archive
