#include "patchtool/embedded_pack.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "archive/pack_format.h"
#include "patchtool/payload_inflater.h"

namespace nivar::patchtool {
namespace {

// Big enough that inflating runs in long strides, small enough to stay in the processor's cache.
constexpr size_t kInflateBlock = 256 * 1024;

// Reads fields front to back; a short read names the field and whether anything was left.
class BlobReader {
 public:
  explicit BlobReader(std::span<const uint8_t> blob) : blob_(blob) {}

  ErrorText Take(size_t count, std::span<const uint8_t>* out) {
    ErrorText error = Check(count);
    if (!error.empty()) return error;
    *out = blob_.subspan(pos_, count);
    pos_ += count;
    return {};
  }
  ErrorText TakeLe(size_t width, uint32_t* value) {
    ErrorText error = Check(width);
    if (!error.empty()) return error;
    *value = 0;
    for (size_t i = 0; i < width; ++i) *value |= uint32_t{blob_[pos_ + i]} << (8 * i);
    pos_ += width;
    return {};
  }

 private:
  ErrorText Check(size_t count) {
    size_t left = blob_.size() - pos_;
    if (left >= count) return {};
    pos_ = blob_.size();
    return left == 0 ? "EOF" : "unexpected EOF";
  }

  std::span<const uint8_t> blob_;
  size_t pos_ = 0;
};

std::string EntryError(uint32_t index, const char* field, const ErrorText& cause) {
  return "entry " + std::to_string(index) + " " + field + ": " + cause;
}

// A picture entry of the blob: its base name, inflated size and zlib payload (header checked).
using TakePicture = std::function<ErrorText(const std::string& base, uint32_t rawSize,
                                            std::span<const uint8_t> payload)>;

// Walks the entries in order, handing each picture to `take`; the first error of either ends it.
ErrorText WalkPack(std::span<const uint8_t> blob, const TakePicture& take) {
  if (blob.size() < 12) return "pack.bin is empty or truncated";
  BlobReader reader(blob);
  std::span<const uint8_t> magic;
  reader.Take(kPackMagic.size(), &magic);
  std::string_view magicText(reinterpret_cast<const char*>(magic.data()), magic.size());
  if (magicText != kPackMagic) {
    return "pack.bin bad magic " + QuoteBytes(magicText) + " (want " + std::string(kPackMagic) +
           ")";
  }
  uint32_t count = 0;
  reader.TakeLe(4, &count);
  // No reservation from `count`: each entry must first be found in the blob.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t nameLen = 0;
    uint32_t rawSize = 0;
    uint32_t compSize = 0;
    std::span<const uint8_t> nameBytes;
    std::span<const uint8_t> payload;
    ErrorText error;
    if (!(error = reader.TakeLe(2, &nameLen)).empty()) return EntryError(i, "nameLen", error);
    if (!(error = reader.Take(nameLen, &nameBytes)).empty()) return EntryError(i, "name", error);
    if (!(error = reader.TakeLe(4, &rawSize)).empty()) return EntryError(i, "rawSize", error);
    if (!(error = reader.TakeLe(4, &compSize)).empty()) return EntryError(i, "compSize", error);
    if (!(error = reader.Take(compSize, &payload)).empty()) return EntryError(i, "payload", error);

    std::string base = BaseName(
        std::string_view(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size()));
    if (base == "." || !IsPictureName(base)) continue;
    if (!(error = CheckZlibHeader(payload)).empty()) return "zlib open " + base + ": " + error;
    if (!(error = take(base, rawSize, payload)).empty()) return error;
  }
  return {};
}

// Keeps at most `rawSize` bytes; output beyond that only counts towards the total, so a mismatch
// is reported without holding an oversized result. The reservation is capped by what the payload
// can inflate to at most (deflate's limit is 1032:1), so a false `rawSize` cannot make it huge.
ErrorText InflateWhole(const std::string& name, std::span<const uint8_t> payload, uint32_t rawSize,
                       std::vector<uint8_t>* data) {
  data->clear();
  data->reserve(
      static_cast<size_t>(std::min<uint64_t>(rawSize, uint64_t{payload.size()} * 1032 + 1024)));
  std::unique_ptr<uint8_t[]> block(new uint8_t[kInflateBlock]);
  PayloadInflater inflater(payload);
  uint64_t total = 0;
  while (!inflater.ended()) {
    size_t produced = 0;
    ErrorText error = inflater.Inflate(std::span(block.get(), kInflateBlock), &produced);
    if (!error.empty()) return "zlib read " + name + ": " + error;
    size_t kept = std::min<size_t>(produced, rawSize - data->size());
    data->insert(data->end(), block.get(), block.get() + kept);
    total += produced;
  }
  if (total != rawSize) return SizeMismatch(name, total, rawSize);
  return {};
}

void SortPictures(std::vector<PackEntry>* entries) {
  std::sort(entries->begin(), entries->end(), [](const PackEntry& a, const PackEntry& b) {
    std::string fa = FoldName(a.Name);
    std::string fb = FoldName(b.Name);
    return fa != fb ? fa < fb : a.Name < b.Name;
  });
}

}  // namespace

std::string BaseName(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return ".";
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  path.resize(end + 1);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsPictureName(std::string_view baseName) {
  size_t dot = baseName.rfind('.');
  if (dot == std::string_view::npos) return false;
  return FoldName(baseName.substr(dot)) == ".gr";
}

std::string FoldName(std::string_view name) {
  // As the engine folds names, so both programs agree on which entries are the same.
  return archive::AnsiLower(name);
}

std::string QuoteBytes(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        }
    }
  }
  return out + "\"";
}

ErrorText unpackBin(std::span<const uint8_t> blob, UnpackedPictures* pictures) {
  pictures->clear();
  return WalkPack(blob, [pictures](const std::string& base, uint32_t rawSize,
                                   std::span<const uint8_t> payload) {
    std::vector<uint8_t> data;
    ErrorText error = InflateWhole(base, payload, rawSize, &data);
    if (error.empty()) (*pictures)[base] = std::move(data);
    return error;
  });
}

ErrorText LoadPackFrom(std::span<const uint8_t> blob, std::vector<PackEntry>* entries) {
  entries->clear();
  UnpackedPictures pictures;
  ErrorText error = unpackBin(blob, &pictures);
  if (!error.empty()) return error;
  if (pictures.empty()) return "pack.bin has zero entries";
  for (auto& [name, data] : pictures) entries->push_back(PackEntry{name, std::move(data)});
  SortPictures(entries);
  return {};
}

ErrorText ListPackFrom(std::span<const uint8_t> blob, std::vector<PackEntry>* entries) {
  entries->clear();
  std::map<std::string, PackEntry> pictures;
  ErrorText error = WalkPack(blob, [&pictures](const std::string& base, uint32_t rawSize,
                                               std::span<const uint8_t> payload) {
    pictures[base] = PackEntry{base, {}, payload, rawSize};
    return ErrorText();
  });
  if (!error.empty()) return error;
  if (pictures.empty()) return "pack.bin has zero entries";
  for (auto& [name, entry] : pictures) entries->push_back(std::move(entry));
  SortPictures(entries);
  return {};
}

}  // namespace nivar::patchtool
