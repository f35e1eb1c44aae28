// nivar-pack: builds, lists, extracts and checks pack archives, and recovers an index key table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/pack_file.h"
#include "archive/pack_format.h"

namespace nivar::packtool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Keys {
  archive::IndexKeyTable index = archive::DefaultIndexKey();
  archive::ScriptKey script = archive::DefaultScriptKey();
};

using Args = std::vector<std::string>;

int RunCreate(const Keys& keys, const Args& args);
int RunList(const Keys& keys, const Args& args);
int RunExtract(const Keys& keys, const Args& args);
int RunVerify(const Keys& keys, const Args& args);
int RunKey(const Keys& keys, const Args& args);
int RunScrambleScript(const Keys& keys, const Args& args);
int RunUnscrambleScript(const Keys& keys, const Args& args);

// "nivar-pack: <text>" on stderr; returns `code`.
int Fail(int code, const std::string& text);
void Warn(const std::string& text);

// A pack named by its base path, or by either of its two files.
struct PackPaths {
  std::string index;
  std::string data;
};
PackPaths PackPathsFor(std::string_view argument);

bool ReadWholeFile(const std::string& path, std::string* bytes);
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// A script file (label table + body) to and from its form inside the script pack. A body of odd
// length whose last byte cannot be scrambled gets one blank appended (with a warning). False,
// with a message, when the file is shorter than the label table.
bool ScrambleScriptImage(std::string* file, const archive::ScriptKey& key, const std::string& what);
bool UnscrambleScriptImage(std::string* file, const archive::ScriptKey& key,
                           const std::string& what);

// An entry name (GBK) as shown to the user (UTF-8).
std::string ShownName(std::string_view name);

}  // namespace nivar::packtool
