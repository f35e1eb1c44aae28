/*
 * Tests the reading of the tool's embedded picture pack. Blobs are built with PackHeader and
 * AppendPackEntry and fed to unpackBin. That covers a table of good and bad blobs and a cut at
 * every byte of each entry field. LoadPackFrom is then checked for sorting by folded name and for
 * its errors. FoldName's ASCII-only lowering is checked last.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "patchtool/embedded_pack.h"
#include "patchtool/pack_writer.h"

namespace nivar::patchtool {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

struct Item {
  std::string name;
  uint32_t rawSize;
  Bytes payload;
};

// The count is separate from the items, so a header can claim more entries than are written.
Bytes Blob(const std::vector<Item>& items, uint32_t count) {
  Bytes blob = PackHeader(count);
  for (const Item& item : items) AppendPackEntry(&blob, item.name, item.rawSize, item.payload);
  return blob;
}
Bytes Blob(const std::vector<Item>& items) {
  return Blob(items, static_cast<uint32_t>(items.size()));
}

// The raw size matches the text, and the payload is the text deflated at level 9, so the entry
// unpacks cleanly.
Item Good(std::string name, std::string_view data) {
  return {std::move(name), static_cast<uint32_t>(data.size()), Deflate(Text(data), 9)};
}

// Flipping every bit of one byte spoils the header byte or checksum byte that a case targets.
Bytes Corrupted(Bytes payload, size_t at) {
  payload[at] ^= 0xFF;
  return payload;
}

struct BlobCase {
  const char* what;
  Bytes blob;
  std::string error;  // empty: the blob unpacks to `pictures`
  UnpackedPictures pictures;
};

// gtest prints this when a case fails, so the output names the case and its expected result.
void PrintTo(const BlobCase& c, std::ostream* out) {
  *out << c.what << ": " << c.blob.size() << "-byte blob, ";
  if (c.error.empty()) {
    *out << c.pictures.size() << (c.pictures.size() == 1 ? " picture" : " pictures");
  } else {
    *out << "error " << c.error;
  }
}

class UnpackBin : public ::testing::TestWithParam<BlobCase> {};

TEST_P(UnpackBin, GivesThePicturesOrTheError) {
  UnpackedPictures pictures;
  // unpackBin reports an error as a message string, and the empty string means success.
  EXPECT_EQ(unpackBin(GetParam().blob, &pictures), GetParam().error);
  if (GetParam().error.empty()) {
    EXPECT_EQ(pictures, GetParam().pictures);
  }
}

// This holds the 5-byte "hello" compressed once. Cases pair it with wrong raw sizes or damaged
// bytes to reach each zlib error.
const Bytes kHello = Deflate(Text("hello"), 9);

INSTANTIATE_TEST_SUITE_P(
    Blobs, UnpackBin,
    ::testing::Values(
        // The smallest pack there is, byte for byte: one entry "a.gr" holding "hello".
        BlobCase{"known bytes",
                 {0x56, 0x54, 0x50, 0x41, 0x4b, 0x7a, 0x30, 0x31, 0x01, 0x00, 0x00, 0x00, 0x04,
                  0x00, 0x61, 0x2e, 0x67, 0x72, 0x05, 0x00, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00,
                  0x78, 0xda, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00, 0x06, 0x2c, 0x02, 0x15},
                 "",
                 {{"a.gr", Text("hello")}}},
        BlobCase{"empty", {}, "pack.bin is empty or truncated", {}},
        BlobCase{"eleven bytes",
                 Text(std::string_view("VTPAKz01\0\0\0", 11)),
                 "pack.bin is empty or truncated",
                 {}},
        BlobCase{"bad magic",
                 Text(std::string_view("VTPAK\x01z0\0\0\0\0", 12)),
                 "pack.bin bad magic \"VTPAK\\x01z0\" (want VTPAKz01)",
                 {}},
        BlobCase{"no entries", Blob({}), "", {}},
        BlobCase{"bytes after the last entry are ignored",
                 [] {
                   Bytes b = Blob({Good("a.gr", "x")});
                   // The extra byte follows the last counted entry, so reading stops before it.
                   b.push_back(0x55);
                   return b;
                 }(),
                 "",
                 {{"a.gr", Text("x")}}},
        BlobCase{
            "folder parts and upper-case extension",
            Blob({Good("sub\\UI/SAVE.GR", "s"), Good("x/y.gr/", "y"), Good("art/cover.bmp", "c")}),
            "",
            {{"SAVE.GR", Text("s")}, {"y.gr", Text("y")}}},
        BlobCase{"empty name, bare folder and non-pictures are skipped unread",
                 Blob({{"", 5, Text("junk")},
                       {"dir/", 5, Text("junk")},
                       {"readme.txt", 5, Text("junk")},
                       {"/", 5, Text("junk")},
                       Good("k.gr", "k")}),
                 "",
                 {{"k.gr", Text("k")}}},
        BlobCase{"a later duplicate replaces an earlier one",
                 Blob({Good("a.gr", "first"), Good("dir/a.gr", "second")}),
                 "",
                 {{"a.gr", Text("second")}}},
        BlobCase{"names differing in case both survive",
                 Blob({Good("A.gr", "1"), Good("a.gr", "2")}),
                 "",
                 {{"A.gr", Text("1")}, {"a.gr", Text("2")}}},
        BlobCase{"empty picture is kept", Blob({Good("e.gr", "")}), "", {{"e.gr", {}}}},
        BlobCase{"raw size one short",
                 Blob({{"a.gr", 4, kHello}}),
                 "zlib size mismatch a.gr: got 5 want 4",
                 {}},
        BlobCase{"raw size one over",
                 Blob({{"a.gr", 6, kHello}}),
                 "zlib size mismatch a.gr: got 5 want 6",
                 {}},
        BlobCase{"raw size far too large",
                 Blob({{"a.gr", 0xFFFFFFFF, kHello}}),
                 "zlib size mismatch a.gr: got 5 want 4294967295",
                 {}},
        BlobCase{"bad stream header",
                 Blob({{"a.gr", 5, Corrupted(kHello, 1)}}),
                 "zlib open a.gr: invalid header",
                 {}},
        BlobCase{"stream header cut short",
                 Blob({{"a.gr", 5, Bytes{0x78}}}),
                 "zlib open a.gr: unexpected EOF",
                 {}},
        BlobCase{"bad checksum",
                 Blob({{"a.gr", 5, Corrupted(kHello, kHello.size() - 1)}}),
                 "zlib read a.gr: invalid checksum",
                 {}},
        BlobCase{"stream cut short",
                 Blob({{"a.gr", 5, Bytes(kHello.begin(), kHello.end() - 5)}}),
                 "zlib read a.gr: unexpected EOF",
                 {}},
        BlobCase{"count far beyond the blob",
                 Blob({{"", 0, {}}}, 0xFFFFFFFF),
                 "entry 1 nameLen: EOF",
                 {}},
        BlobCase{"payload longer than the blob",
                 [] {
                   Bytes b = Blob({{"a.gr", 5, kHello}});
                   // Cutting one byte cuts the compressed payload, not the header fields.
                   b.resize(b.size() - 1);
                   return b;
                 }(),
                 "entry 0 payload: unexpected EOF",
                 {}}),
    [](const ::testing::TestParamInfo<BlobCase>& param) {
      // "raw size one short" -> "RawSizeOneShort"
      std::string name;
      // Each run of non-alphanumeric characters starts a new word, whose first letter is
      // capitalised.
      bool wordStart = true;
      for (char c : std::string(param.param.what)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
          wordStart = true;
          continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
      }
      return name;
    });

// Each field of the single entry is cut at every offset from its first byte to just before its
// end. The error must name that field.
TEST(UnpackBinTruncation, EveryFieldReportsItsShortRead) {
  Bytes whole = Blob({{"pic.gr", 5, kHello}});
  struct Field {
    const char* name;
    size_t end;  // offset just past the field
  };
  // 14 is the 12-byte header plus the 2-byte name length. 6 is the length of "pic.gr".
  const size_t nameEnd = 14 + 6;
  const Field fields[] = {{"nameLen", 14},
                          {"name", nameEnd},
                          {"rawSize", nameEnd + 4},
                          {"compSize", nameEnd + 8},
                          {"payload", whole.size()}};
  // The first entry begins right after the 12-byte header.
  size_t start = 12;
  for (const Field& field : fields) {
    for (size_t cut = start; cut < field.end; ++cut) {
      UnpackedPictures pictures;
      // A cut exactly at a field's start reads nothing and expects "EOF". A cut inside a field
      // expects "unexpected EOF". For example, cut 14 gives "entry 0 name: EOF" and cut 15 gives
      // "entry 0 name: unexpected EOF".
      std::string cause = cut == start ? "EOF" : "unexpected EOF";
      EXPECT_EQ(unpackBin(std::span(whole.data(), cut), &pictures),
                std::string("entry 0 ") + field.name + ": " + cause)
          << "cut at " << cut;
    }
    start = field.end;
  }
}

TEST(LoadPackFrom, SortsByFoldedNameAndNeedsAPicture) {
  std::vector<PackEntry> entries;
  // A pack with entries but no .gr picture is refused, unlike unpackBin, which accepts an empty
  // pack.
  EXPECT_EQ(LoadPackFrom(Blob({Good("readme.txt", "r")}), &entries), "pack.bin has zero entries");
  EXPECT_EQ(LoadPackFrom(Text("short"), &entries), "pack.bin is empty or truncated");

  ASSERT_EQ(LoadPackFrom(
                Blob({Good("B.gr", "b"), Good("a.gr", "a"), Good("_x.gr", "x"), Good("A.gr", "A")}),
                &entries),
            "");
  std::vector<std::string> names;
  for (const PackEntry& entry : entries) names.push_back(entry.Name);
  // Folding lowers letters, so '_' sorts before 'a'. The two names that fold alike end with "A.gr"
  // before "a.gr".
  EXPECT_THAT(names, ::testing::ElementsAre("_x.gr", "A.gr", "a.gr", "B.gr"));
  // The last entry after sorting is "B.gr" and keeps its own data.
  EXPECT_EQ(entries[3].Data, Text("b"));
}

TEST(LoadPackFrom, ReportsTheFirstBadEntryWhateverFollows) {
  std::vector<PackEntry> entries;
  // The good entry after the bad one does not hide the error, and the good one before it is not
  // kept.
  EXPECT_EQ(
      LoadPackFrom(Blob({Good("a.gr", "a"), {"b.gr", 5, Corrupted(kHello, 0)}, Good("c.gr", "c")}),
                   &entries),
      "zlib open b.gr: invalid header");
  EXPECT_TRUE(entries.empty());
}

TEST(FoldName, LowersOnlyAsciiLetters) {
  // The bytes above ASCII pass through unchanged, while ASCII letters are lowered.
  EXPECT_EQ(FoldName("AbZ_\xC4\xE3.GR"), "abz_\xC4\xE3.gr");
}

}  // namespace
}  // namespace nivar::patchtool
