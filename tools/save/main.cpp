/*
 * Command-line front for the save tool, which reads the options and positional arguments and then
 * hands the command, with the index key, to RunList or RunCheck. Options may appear anywhere among
 * the arguments. --help prints the usage and exits at once, and every usage error returns
 * kExitUsage.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "save/save_state.h"
#include "save_tool.h"

namespace {

constexpr const char* kUsage =
    R"(usage: nivar-save [--index-key TABLE] COMMAND ...

  list [FOLDER]
      One line per save file in FOLDER (default: the save folder that NIVAR.INI in the current
      folder names, under the documents folder): the global save, then each slot with its save
      time, its text line and whether it reads back whole.
  check FILE
      Checks one save file, global or slot: its header, the lengths of its compressed blocks and
      that each block decodes to exactly its size and holds values the engine accepts.

  --index-key TABLE   the 46-character index key table (default: the engine's)

Exit codes: 0 success, 1 a file that does not read back whole (or cannot be read), 2 bad usage.
)";

int Usage(const std::string& text) {
  std::fprintf(stderr, "nivar-save: %s\n", text.c_str());
  return nivar::savetool::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nivar::savetool;
  // The engine's key is used unless --index-key replaces it. When the option is given more than
  // once, the last one wins.
  nivar::archive::IndexKeyTable key = nivar::archive::DefaultIndexKey();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (arg == "--index-key") {
      if (i + 1 >= argc) return Usage("--index-key needs a value (see --help)");
      // ++i takes the value even when parsing it fails, and a failure returns at once.
      if (!nivar::archive::ParseIndexKey(argv[++i], &key))
        return Usage("--index-key needs 46 printable ASCII characters");
      continue;
    }
    // A lone "-" is kept as an argument rather than treated as an option.
    if (arg.size() > 1 && arg[0] == '-') return Usage("unknown option " + arg + " (see --help)");
    args.push_back(arg);
  }
  if (args.empty()) return Usage("no command (see --help)");
  const std::string& command = args[0];
  if (command == "list") {
    if (args.size() > 2) return Usage("list takes at most one folder");
    // Without a folder, "Save" is appended directly to SaveRootFromConfig() with no separator
    // added.
    return RunList(args.size() == 2 ? args[1] : nivar::save::SaveRootFromConfig() + "Save", key);
  }
  if (command == "check") {
    if (args.size() != 2) return Usage("check takes one file");
    return RunCheck(args[1], key);
  }
  return Usage("unknown command " + command + " (see --help)");
}
