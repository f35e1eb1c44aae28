/*
 * Caches rasterised glyphs per face and character code under the text lock. On a miss it asks the
 * installed glyph source for the bitmap of the code's Unicode value and adds a bordered copy
 * capped at 64. A miss is cached as well, so the source is not asked again. A running byte total
 * kept beside the map empties the whole cache when a new entry would pass the budget, and
 * ForgetFace subtracts the entries it removes.
 */
#include "text/glyph_cache.h"

#include <algorithm>
#include <unordered_map>

#include "core/locks.h"
#include "text/cp936.h"

namespace nivar::text {
namespace {

// Past this many bitmap bytes the cache starts over, which bounds it whatever sizes and faces
// a game makes.
constexpr size_t kBudgetBytes = 32u << 20;

// found stays false when the source has no glyph, so the entry records a miss and lookups of it
// return nullptr.
struct Entry {
  bool found = false;
  StoredGlyph glyph;
};

// Example: a 10 by 12 glyph adds a bordered copy of 14 * 16 = 224 bytes on top of its levels and
// the struct.
size_t Bytes(const Entry& e) {
  return sizeof(Entry) + e.glyph.image.levels.size() + e.glyph.bordered.size();
}

// A glyph with no pixels keeps an empty bordered buffer; otherwise each level lands kBorder rows
// down and kBorder columns in, and the frame stays zero.
void Border(StoredGlyph& g) {
  const GlyphImage& image = g.image;
  if (image.width <= 0 || image.height <= 0) return;
  const size_t width = static_cast<size_t>(g.BorderedWidth());
  constexpr size_t kBorder = StoredGlyph::kBorder;
  g.bordered.assign(width * (static_cast<size_t>(image.height) + 2 * kBorder), 0);
  for (int j = 0; j < image.height; ++j)
    for (int i = 0; i < image.width; ++i)
      g.bordered[(static_cast<size_t>(j) + kBorder) * width + static_cast<size_t>(i) + kBorder] =
          std::min<uint8_t>(image.levels[static_cast<size_t>(j * image.stride + i)], 64);
}

struct Cache {
  std::unordered_map<uint64_t, Entry> entries;
  size_t bytes = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// The face goes above bit 16 and the code fills the low 16 bits, so two faces never share a key:
// face 3 with code 0x41A1 gives 0x341A1.
uint64_t Key(int face, uint16_t code) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(face)) << 16) | code;
}

}  // namespace

const StoredGlyph* CachedGlyph(int face, uint16_t code) {
  // Face 0 returns before the lock is taken, and nothing is cached for it.
  if (face == 0) return nullptr;
  platform::LockGuard lock(Locks().text);
  Cache& cache = TheCache();
  const uint64_t key = Key(face, code);
  if (auto it = cache.entries.find(key); it != cache.entries.end())
    return it->second.found ? &it->second.glyph : nullptr;
  Entry entry;
  entry.found = Glyphs().Glyph(face, CodeToUnicode(code), true, &entry.glyph.image);
  if (entry.found) Border(entry.glyph);
  const size_t size = Bytes(entry);
  // The whole cache is dropped rather than single entries, and the new entry's size is counted
  // again from zero.
  if (cache.bytes + size > kBudgetBytes) ClearGlyphCache();
  cache.bytes += size;
  Entry& stored = cache.entries.emplace(key, std::move(entry)).first->second;
  return stored.found ? &stored.glyph : nullptr;
}

void ForgetFace(int face) {
  platform::LockGuard lock(Locks().text);
  Cache& cache = TheCache();
  for (auto it = cache.entries.begin(); it != cache.entries.end();) {
    // Only the face bits of the key are compared, so every code of that face is removed.
    if (static_cast<uint32_t>(it->first >> 16) == static_cast<uint32_t>(face)) {
      cache.bytes -= Bytes(it->second);
      it = cache.entries.erase(it);
    } else {
      ++it;
    }
  }
}

void ClearGlyphCache() {
  platform::LockGuard lock(Locks().text);
  TheCache().entries.clear();
  TheCache().bytes = 0;
}

}  // namespace nivar::text
