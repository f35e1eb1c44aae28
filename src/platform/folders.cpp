/*
 * Finds the user's documents folder from XDG variables and files. It falls back on folders under
 * $HOME, or /tmp when HOME is unset or empty. It also reads a game's install folder from an
 * INI-style record under the config folder. Lines are trimmed of spaces, tabs and carriage returns
 * before they are matched.
 */
#include "platform/folders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/paths.h"

namespace nivar::platform {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Home() {
  std::string home = Env("HOME");
  return home.empty() ? "/tmp" : home;
}

std::string ConfigHome() {
  std::string config = Env("XDG_CONFIG_HOME");
  return config.empty() ? Home() + "/.config" : config;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string DocumentsFolder() {
  std::string env = Env("XDG_DOCUMENTS_DIR");
  if (!env.empty()) return env;
  // A missing file leaves the stream failed, so the loop is skipped and the ~/Documents default is
  // used.
  std::ifstream dirs(ConfigHome() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = Trim(line.substr(key.size()));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // "$HOME/Docs" becomes Home() + "/Docs"; substr(5) drops the five characters of $HOME.
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
    if (!value.empty()) return value;
  }
  return Home() + "/Documents";
}

std::string InstallRecordPath() {
  return ConfigHome() + "/nivar/install.ini";
}

std::optional<std::string> QueryInstallFolder(const std::string& gameDataKey) {
  std::ifstream in(InstallRecordPath());
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // Each header decides whether the keys below it count. A later section with another name
      // therefore ends the match, and a later one with the same name starts it again.
      inSection = EqualsIgnoreCase(Trim(line.substr(1, line.size() - 2)), gameDataKey);
      continue;
    }
    size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    // The key name matches without regard to case, like the section name.
    if (!EqualsIgnoreCase(Trim(line.substr(0, eq)), "InstFolder")) continue;
    std::string value = Trim(line.substr(eq + 1));
    // The first InstFolder in a matching section decides the result. An empty value ends the
    // search rather than trying later entries.
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace nivar::platform
