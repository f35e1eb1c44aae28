// nivar-picture: converts pictures between PNG, the engine's bitmap variants and ".gr", and
// draws pictures from a description.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/bmp_format.h"
#include "graphics/gr_format.h"
#include "picture_gen.h"
#include "picture_text.h"
#include "png_io.h"

namespace {

using nivar::graphics::Image;

constexpr const char* kUsage =
    "usage: nivar-picture COMMAND ... [options]\n"
    "  convert IN OUT        IN and OUT are .png, .bmp or .gr (by extension)\n"
    "  encode IN OUT.gr      the same as convert\n"
    "  decode IN.gr OUT      OUT.bmp receives the stored bitmap unchanged; OUT.png a PNG\n"
    "  gen DESCRIPTION OUT   draws DESCRIPTION, e.g. \"640x480; vgrad #000020 #4060c0; circle 320 "
    "240 80 "
    "#ffd040\"\n"
    "                        steps: fill C | vgrad C C | hgrad C C | rect X Y W H C |\n"
    "                        circle X Y R C | checker SIZE C C | alpha X Y W H N |\n"
    "                        text X Y SIZE C WORDS;\n"
    "                        colours #RRGGBB[AA]\n"
    "options:\n"
    "  --bits 8|16|24|32     bitmap variant for .bmp and .gr output (default: 32 when the\n"
    "                        picture has transparency, else 24)\n"
    "  --seed N              the .gr seed byte (default 0)\n"
    "  --gr-key KEY          12 printable characters; --gr-constant N; --gr-length N\n";

// `bits` 0 means choose automatically when writing: 32 if any pixel is not fully opaque, else 24.
struct Options {
  int bits = 0;
  int seed = 0;
  nivar::graphics::GrKeys keys = nivar::graphics::DefaultGrKeys();
};

// Lower-cased text after the last dot, or empty when there is none; the output format is chosen by
// this alone.
std::string Extension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Reads the whole file through the stream buffer. An empty file gives an empty vector and true;
// callers then fail when parsing it.
bool ReadBytes(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot open";
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  out->assign(text.begin(), text.end());
  return true;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) *error = path + ": cannot write";
  return bool(out);
}

// A ".gr" file's bitmap bytes.
bool DecodeGrFile(const std::string& path, const Options& o, std::vector<uint8_t>* bitmap,
                  std::string* error) {
  std::vector<uint8_t> gr;
  if (!ReadBytes(path, &gr, error)) return false;
  // The decoded bitmap goes into a fixed 12000000-byte buffer. A negative result from
  // `DecodeGrBytes` is reported as a wrong-key or non-.gr error, and a nonnegative one is the
  // length kept.
  bitmap->assign(12000000, 0);
  const int64_t n =
      nivar::graphics::DecodeGrBytes(gr.data(), gr.size(), bitmap->data(), bitmap->size(), o.keys);
  if (n < 0) {
    *error = path + ": not a .gr picture for these keys";
    return false;
  }
  bitmap->resize(size_t(n));
  return true;
}

// Every input ends up as an `Image`: PNG is read directly, while .gr is decoded to bitmap bytes
// and then, like .bmp, parsed by `ReadBmpFile`.
bool ReadPicture(const std::string& path, const Options& o, Image* image, std::string* error) {
  const std::string ext = Extension(path);
  if (ext == "png") return nivar::picture::ReadPng(path, image, error);
  std::vector<uint8_t> bytes;
  if (ext == "gr") {
    if (!DecodeGrFile(path, o, &bytes, error)) return false;
  } else if (ext == "bmp") {
    if (!ReadBytes(path, &bytes, error)) return false;
  } else {
    *error = path + ": use .png, .bmp or .gr";
    return false;
  }
  if (!nivar::graphics::ReadBmpFile(bytes.data(), bytes.size(), image, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool WritePicture(const std::string& path, const Image& image, const Options& o,
                  std::string* error) {
  const std::string ext = Extension(path);
  if (ext == "png") return nivar::picture::WritePng(path, image, error);
  int bits = o.bits;
  // For example, a single pixel with alpha 128 makes the output 32-bit, while an image whose alpha
  // bytes are all 255 becomes 24-bit.
  if (bits == 0) {
    bits = 24;
    for (size_t i = 3; i < image.bgra.size(); i += 4)
      if (image.bgra[i] != 255) bits = 32;
  }
  std::vector<uint8_t> bitmap;
  if (!nivar::graphics::WriteBmpFile(image, bits, &bitmap, error)) return false;
  if (ext == "bmp") return WriteBytes(path, bitmap, error);
  // A .gr file is the encoded bitmap bytes, with the seed byte from `--seed` and the chosen keys.
  if (ext == "gr")
    return WriteBytes(
        path, nivar::graphics::EncodeGrBytes(bitmap.data(), bitmap.size(), uint8_t(o.seed), o.keys),
        error);
  *error = path + ": use .png, .bmp or .gr";
  return false;
}

// Base 0 accepts decimal, "0x" hex and leading-zero octal (so "010" is 8). The whole text must be
// consumed, and the value must lie within [low, high].
bool ParseNumber(const char* text, long long low, long long high, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 0);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *out = v;
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "nivar-picture: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Words not starting with "--" are positional, so options may appear anywhere, even between
    // the command and its files.
    if (a.rfind("--", 0) != 0) {
      args.push_back(a);
      continue;
    }
    if (i + 1 >= argc) return Fail(a + " needs a value");
    const char* v = argv[++i];
    long long n = 0;
    // Each branch matches only when both the name and its value are valid; an unknown name or a
    // bad value falls through to "bad option". `--gr-key` writes the key in place while parsing,
    // so its branch has nothing left to assign.
    if (a == "--bits" && ParseNumber(v, 8, 32, &n) && nivar::graphics::BitCountSupported(int(n)))
      o.bits = int(n);
    else if (a == "--seed" && ParseNumber(v, 0, 255, &n))
      o.seed = int(n);
    else if (a == "--gr-key" && nivar::graphics::ParseGrKey(v, &o.keys.key))
      continue;
    else if (a == "--gr-constant" && ParseNumber(v, 0, 0xFFFFFFFFll, &n) &&
             nivar::graphics::GrConstantUsable(uint32_t(n)))
      o.keys.constant = uint32_t(n);
    else if (a == "--gr-length" && ParseNumber(v, 0, 0xFFFFFFFFll, &n))
      o.keys.scrambleLength = uint32_t(n);
    else
      return Fail("bad option " + a + " " + v);
  }
  // Every command takes exactly two operands; a wrong count prints usage on stderr and exits with
  // 2, as an unknown command does.
  if (args.size() != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& command = args[0];
  std::string error;
  Image image;
  // Decoding into .bmp bypasses the `Image` round trip, so the stored bitmap's bit depth and
  // layout reach the output unchanged.
  if (command == "decode" && Extension(args[2]) == "bmp") {
    std::vector<uint8_t> bitmap;
    if (!DecodeGrFile(args[1], o, &bitmap, &error)) return Fail(error);
    // Checks that it is a bitmap the engine reads before writing it out.
    if (!nivar::graphics::ReadBmpFile(bitmap.data(), bitmap.size(), &image, &error))
      return Fail(args[1] + ": " + error);
    return WriteBytes(args[2], bitmap, &error) ? 0 : Fail(error);
  }
  // Convert, encode and decode share one path: the input type comes from IN's extension and the
  // output type from OUT's, so "decode" also accepts a .png or .bmp input.
  if (command == "convert" || command == "encode" || command == "decode") {
    if (!ReadPicture(args[1], o, &image, &error)) return Fail(error);
  } else if (command == "gen") {
    if (!nivar::picture::GeneratePicture(args[1], &image, &error, nivar::picture::DrawWords))
      return Fail(error);
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return WritePicture(args[2], image, o, &error) ? 0 : Fail(error);
}
