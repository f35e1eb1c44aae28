/*
 * Converts single script files between their loose form and their form inside the script pack. The
 * first `kScriptHeaderSize` bytes (the label table) are kept as they are, and only the body after
 * them is scrambled or unscrambled in place. `Convert` reads IN, transforms the whole buffer and
 * writes it to OUT. The two image functions are also exported so that pack commands can convert
 * entries the same way.
 */
#include "archive/msvc_rand.h"
#include "archive/script_codec.h"
#include "pack_tool.h"

namespace nivar::packtool {
namespace {

uint8_t* BodyOf(std::string* file) {
  // Points just past the label table. The pointer is recomputed after any change to the string's
  // size, because a reallocation would leave an older pointer dangling.
  return reinterpret_cast<uint8_t*>(file->data()) + archive::kScriptHeaderSize;
}

bool HasHeader(const std::string& file, const std::string& what) {
  if (file.size() >= archive::kScriptHeaderSize) return true;
  // Prints the message through `Fail` but returns only a bool; callers turn false into
  // `kExitFailed` themselves.
  Fail(kExitFailed, what + " has " + std::to_string(file.size()) +
                        " bytes, less than the 3600-byte label table of a script file");
  return false;
}

int Convert(const Args& args, bool scramble, const archive::ScriptKey& key) {
  if (args.size() != 2) return Fail(kExitUsage, "needs IN and OUT (see --help)");
  std::string file;
  // OUT is written only after IN has been read and converted in full, so IN and OUT may name the
  // same file.
  if (!ReadWholeFile(args[0], &file)) return Fail(kExitFailed, "cannot read " + args[0]);
  bool ok = scramble ? ScrambleScriptImage(&file, key, args[0])
                     : UnscrambleScriptImage(&file, key, args[0]);
  if (!ok) return kExitFailed;
  if (!WriteWholeFile(args[1], file)) return Fail(kExitFailed, "cannot write " + args[1]);
  return kExitOk;
}

}  // namespace

bool ScrambleScriptImage(std::string* file, const archive::ScriptKey& key,
                         const std::string& what) {
  if (!HasHeader(*file, what)) return false;
  size_t length = file->size() - archive::kScriptHeaderSize;
  if (!archive::ScrambleScriptBody(BodyOf(file), length, key)) {
    // An even length keeps the last byte in clear, so the blank always works.
    Warn(what + ": its last byte cannot be scrambled at odd length; one blank appended");
    // Makes the body even in length. `BodyOf` is called again for the retry because `push_back`
    // may have moved the buffer.
    file->push_back(' ');
    archive::ScrambleScriptBody(BodyOf(file), length + 1, key);
  }
  return true;
}

bool UnscrambleScriptImage(std::string* file, const archive::ScriptKey& key,
                           const std::string& what) {
  if (!HasHeader(*file, what)) return false;
  // A new generator object for each call, so no generator state carries over from one file to the
  // next.
  archive::MsvcRand rand;
  archive::UnscrambleScriptBody(BodyOf(file), file->size() - archive::kScriptHeaderSize, key, rand);
  return true;
}

int RunScrambleScript(const Keys& keys, const Args& args) {
  return Convert(args, true, keys.script);
}

int RunUnscrambleScript(const Keys& keys, const Args& args) {
  return Convert(args, false, keys.script);
}

}  // namespace nivar::packtool
