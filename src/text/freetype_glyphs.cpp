// The glyph source on FreeType and fontconfig: faces chosen by name with a Chinese fallback,
// sized by their cell height and read as 65-level bitmaps.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/locks.h"
#include "platform/encoding.h"
#include "text/glyph_cache.h"
#include "text/glyph_source.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

// OpenFace returns 0 for a cell height above this; the largest font size, 768, asks for a cell of
// 1024.
constexpr int kMaxPixelHeight = 4096;
// Weight 500, the default, stays regular, and 800 counts as bold.
constexpr int kBoldWeight = 550;           // heavier requests are bold
// A 16.16 fixed-point value: 0x3333 / 0x10000 is about 0.2, the xy term of the shear matrix in
// Glyph.
constexpr FT_Fixed kItalicShear = 0x3333;  // 0.2: the slant of a simulated italic

// The built-in faces' names (UTF-8) and the installed families that stand in for them, best
// first.
struct Substitute {
  const char* requested;
  std::vector<const char*> families;
};
// A requested name must equal one of these exactly, after GbkToUtf8; only then are its families
// tried, in order, as exact matches.
const Substitute kSubstitutes[] = {
    {"\xE9\xBB\x91\xE4\xBD\x93",
     {"WenQuanYi Zen Hei Mono", "Noto Sans Mono CJK SC", "Noto Sans CJK SC"}},
    {"\xE5\xAE\x8B\xE4\xBD\x93",
     {"Noto Serif CJK SC", "AR PL UMing CN", "WenQuanYi Zen Hei Mono", "Noto Sans Mono CJK SC"}},
};

// The file path, the face index inside a collection file, and the family, which is logged and
// reported as FaceMetrics::used.
struct Choice {
  std::string path;
  int index = 0;
  std::string family;
};

// The string is copied into a std::string before the pattern is destroyed; an absent object gives
// an empty string.
std::string PatternString(FcPattern* p, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

// Checks every family value of the pattern, ignoring case.
bool HasFamily(FcPattern* p, const std::string& family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (strcasecmp(reinterpret_cast<const char*>(value), family.c_str()) == 0) return true;
  return false;
}

bool WritesChinese(FcPattern* p) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) != FcResultMatch) return false;
  // FcLangEqual needs language and territory to match, so a face listing only another Chinese
  // territory is refused.
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual;
}

// fontconfig's best match for a family (empty: any) that writes Chinese. With `exact` the
// match must carry that family, so a missing one is not replaced by whatever is nearest.
std::optional<Choice> Match(const std::string& family, bool exact, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  else
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitution steps must run before FcFontMatch, as fontconfig requires.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<Choice> choice;
  // fontconfig always answers with its nearest font; this drops that answer when it lacks Chinese,
  // or under `exact` when the family is not among its names.
  if (WritesChinese(match) && (!exact || HasFamily(match, family))) {
    Choice c;
    c.path = PatternString(match, FC_FILE);
    FcPatternGetInteger(match, FC_INDEX, 0, &c.index);
    c.family = PatternString(match, FC_FAMILY);
    // A match without a file path counts as no match.
    if (!c.path.empty()) choice = c;
  }
  FcPatternDestroy(match);
  return choice;
}

// For a listed name, its families are tried exactly, then any monospaced Chinese face. Any other
// name takes fontconfig's nearest Chinese face, even of another family, before the monospaced
// fallback.
std::optional<Choice> Resolve(const std::string& name, bool bold, bool italic) {
  for (const Substitute& s : kSubstitutes) {
    if (name != s.requested) continue;
    for (const char* family : s.families)
      if (auto c = Match(family, true, bold, italic)) return c;
    return Match({}, false, bold, italic);
  }
  if (auto c = Match(name, false, bold, italic)) return c;
  return Match({}, false, bold, italic);
}

// One mutex guards all state, and each public method takes it.
class FreeTypeGlyphs final : public GlyphSource {
 public:
  int OpenFace(const FaceRequest& request) override;
  void CloseFace(int face) override;
  FaceMetrics Metrics(int face) override;
  bool Glyph(int face, char32_t unicode, bool bitmap, GlyphImage* out) override;

 private:
  // One FreeType face per file and index, shared by every Face opened on it; `users` counts those
  // Faces.
  struct FontFile {
    FT_Face face = nullptr;
    int users = 0;
  };
  // Each Face has its own FT_Size, so several cell heights share one FT_Face; `file` is its key
  // into files_.
  struct Face {
    std::string file;
    FT_Size size = nullptr;
    int cell = 0;
    FaceMetrics metrics;
    bool embolden = false, shear = false;
  };

  // Tried once: after a failed start every later OpenFace returns 0.
  bool Ready();
  FT_Face OpenFile(const Choice& choice, std::string* key);
  void ReleaseFile(const std::string& key);

  std::mutex mutex_;
  bool tried_ = false;
  FT_Library library_ = nullptr;
  std::map<std::string, FontFile> files_;  // by path and face index
  std::unordered_map<int, Face> faces_;
  // Caches Resolve per name, boldness and slant, failures included, so each combination queries
  // fontconfig once.
  std::map<std::tuple<std::string, bool, bool>, std::optional<Choice>> choices_;
  // Only the first resolution of each name is logged, whatever its style.
  std::set<std::string> logged_;
  // Ids start at 1 because 0 means failure; an id is never issued twice.
  int nextId_ = 1;
};

bool FreeTypeGlyphs::Ready() {
  if (!tried_) {
    tried_ = true;
    if (!FcInit() || FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  return library_ != nullptr;
}

FT_Face FreeTypeGlyphs::OpenFile(const Choice& choice, std::string* key) {
  *key = choice.path + "#" + std::to_string(choice.index);
  // operator[] creates the entry, so a failed open must erase it again.
  FontFile& file = files_[*key];
  if (file.face == nullptr) {
    if (FT_New_Face(library_, choice.path.c_str(), choice.index, &file.face) != 0) {
      files_.erase(*key);
      return nullptr;
    }
    FT_Select_Charmap(file.face, FT_ENCODING_UNICODE);
  }
  ++file.users;
  return file.face;
}

void FreeTypeGlyphs::ReleaseFile(const std::string& key) {
  auto it = files_.find(key);
  // The last user's release closes the FreeType face.
  if (it == files_.end() || --it->second.users > 0) return;
  FT_Done_Face(it->second.face);
  files_.erase(it);
}

int FreeTypeGlyphs::OpenFace(const FaceRequest& request) {
  std::lock_guard lock(mutex_);
  if (request.pixelHeight < 1 || request.pixelHeight > kMaxPixelHeight || !Ready()) return 0;
  // kSubstitutes and fontconfig take UTF-8 names; the request carries GBK.
  const std::string name = platform::GbkToUtf8(request.face);
  const bool bold = request.weight > kBoldWeight;
  auto found = choices_.find({name, bold, request.italic});
  if (found == choices_.end())
    found =
        choices_
            .emplace(std::tuple{name, bold, request.italic}, Resolve(name, bold, request.italic))
            .first;
  const std::optional<Choice>& choice = found->second;
  if (logged_.insert(name).second) {
    const std::string used = choice ? choice->family + " (" + choice->path + ")" : "nothing";
    std::fprintf(stderr, "font %s -> %s\n", name.c_str(), used.c_str());
  }
  if (!choice) return 0;

  Face f;
  FT_Face ft = OpenFile(*choice, &f.file);
  if (ft == nullptr) return 0;
  // FT_Set_Pixel_Sizes sizes the active size object, so the new size is activated first; on
  // failure the size and the file reference are undone.
  if (FT_New_Size(ft, &f.size) != 0 || FT_Activate_Size(f.size) != 0 ||
      FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(request.pixelHeight)) != 0) {
    if (f.size != nullptr) FT_Done_Size(f.size);
    ReleaseFile(f.file);
    return 0;
  }
  f.cell = request.pixelHeight;
  // The cell is split where the face's designer split the em; without that, in the ratio of
  // its line ascender and descender.
  long above = ft->ascender, below = -ft->descender;
  // FreeType reports version 0xFFFF when the font has no OS/2 table.
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF && os2->sTypoAscender > 0 &&
      os2->sTypoDescender <= 0) {
    above = os2->sTypoAscender;
    below = -os2->sTypoDescender;
  }
  // Rounded share of the cell: cell 24, above 880, below 120 gives (42240 + 1000) / 2000 = 21;
  // without usable values, 24 * 4 / 5 = 19.
  f.metrics.ascent =
      above + below > 0
          ? static_cast<int>((2 * f.cell * above + (above + below)) / (2 * (above + below)))
          : f.cell * 4 / 5;
  // Ascent plus descent always equals the cell.
  f.metrics.descent = f.cell - f.metrics.ascent;
  f.metrics.used = choice->family;
  // fontconfig may answer a bold or italic request with a regular file; the file says what it is.
  f.embolden = bold && (ft->style_flags & FT_STYLE_FLAG_BOLD) == 0;
  f.shear = request.italic && (ft->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
  const int id = nextId_++;
  faces_.emplace(id, std::move(f));
  return id;
}

// Unknown ids are ignored; the size is freed before the file reference is released.
void FreeTypeGlyphs::CloseFace(int face) {
  std::lock_guard lock(mutex_);
  auto it = faces_.find(face);
  if (it == faces_.end()) return;
  FT_Done_Size(it->second.size);
  ReleaseFile(it->second.file);
  faces_.erase(it);
}

FaceMetrics FreeTypeGlyphs::Metrics(int face) {
  std::lock_guard lock(mutex_);
  auto it = faces_.find(face);
  return it == faces_.end() ? FaceMetrics{} : it->second.metrics;
}

// Returns false only for an unknown face; a glyph that fails to load or render still returns true,
// with its advance and an empty box.
bool FreeTypeGlyphs::Glyph(int face, char32_t unicode, bool bitmap, GlyphImage* out) {
  std::lock_guard lock(mutex_);
  auto it = faces_.find(face);
  if (it == faces_.end()) return false;
  const Face& f = it->second;
  FT_Face ft = f.size->face;
  *out = GlyphImage{};
  // Fixed pitch whatever the face: half a cell for ASCII, a whole cell for the rest, and the
  // extra pixel a simulated bold takes.
  const bool narrow = unicode != 0 && unicode < 0x80;
  // At cell 24 with simulated bold: 13 for ASCII, 25 otherwise; code 0 takes a whole cell.
  out->advance = (narrow ? f.cell / 2 : f.cell) + (f.embolden ? 1 : 0);
  // Characters the face lacks get its missing-glyph shape (glyph 0).
  if (FT_Activate_Size(f.size) != 0 ||
      FT_Load_Glyph(ft, FT_Get_Char_Index(ft, unicode), FT_LOAD_NO_BITMAP) != 0 ||
      ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return true;
  // The outline is changed in place; it is loaded again on each call.
  FT_Outline* outline = &ft->glyph->outline;
  // The strength is in 26.6 units, cell / 24 pixels and at least one: cell 24 gives 64, cell 48
  // gives 128, widening horizontally only.
  if (f.embolden) FT_Outline_EmboldenXY(outline, std::max(64, f.cell * 64 / 24), 0);
  if (f.shear) {
    // Matrix {xx, xy, yx, yy}: x' = x + 0.2y, so points above the baseline lean right.
    FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
    FT_Outline_Transform(outline, &shear);
  }
  if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return true;
  const FT_Bitmap& bm = ft->glyph->bitmap;
  if (bm.width == 0 || bm.rows == 0) return true;
  out->width = static_cast<int>(bm.width);
  out->height = static_cast<int>(bm.rows);
  // Rows are padded to a multiple of 4: a width of 10 gets stride 12.
  out->stride = (out->width + 3) & ~3;
  out->originX = ft->glyph->bitmap_left;
  out->originY = ft->glyph->bitmap_top;
  // With `bitmap` false only the box and the advance are filled, and `levels` stays empty.
  if (!bitmap) return true;
  out->levels.assign(static_cast<size_t>(out->stride) * static_cast<size_t>(out->height), 0);
  for (int j = 0; j < out->height; ++j) {
    // Indexing by pitch also handles bitmaps stored bottom-up, whose pitch is negative.
    const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(j) * bm.pitch;
    uint8_t* level = out->levels.data() + static_cast<size_t>(j) * static_cast<size_t>(out->stride);
    // 256 gray levels become 65, rounded: 255 gives 64, 128 gives 32, 2 gives 1, 1 gives 0.
    for (int i = 0; i < out->width; ++i) level[i] = static_cast<uint8_t>((row[i] * 64 + 127) / 255);
  }
  return true;
}

// Null selects the FreeType source.
std::atomic<GlyphSource*> gInstalled{nullptr};

// Never destroyed: threads that are not joined may still draw at exit.
GlyphSource& FreeTypeSource() {
  // Built on first call; FreeType and fontconfig start only at the first OpenFace, through Ready.
  static GlyphSource* source = new FreeTypeGlyphs;
  return *source;
}

}  // namespace

// Resolves a regular, upright face; empty when fontconfig cannot start or nothing matches.
FontFile SystemFontFile(const std::string& family) {
  if (!FcInit()) return {};
  const std::optional<Choice> choice = Resolve(family, false, false);
  if (!choice) return {};
  return {choice->path, choice->index};
}

GlyphSource& Glyphs() {
  GlyphSource* s = gInstalled.load();
  return s != nullptr ? *s : FreeTypeSource();
}

// Face ids belong to the source that issued them, so every font's face and every cached glyph is
// dropped under the text lock before the swap; fonts must then be re-created.
void SetGlyphSource(GlyphSource* s) {
  platform::LockGuard lock(Locks().text);
  for (FontRecord& f : Text().fonts) FreeFontRecord(f);
  ClearGlyphCache();
  gInstalled.store(s);
}

}  // namespace nivar::text
