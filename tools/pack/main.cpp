/*
 * Entry point of the pack tool. It reads the global key options first, each of which overrides one
 * engine default in `Keys`. It then takes the command word, copies the remaining words into `Args`
 * and hands both to the matching `Run*` function, whose return value becomes the exit code. Usage
 * problems exit with `kExitUsage` through `Fail`, which prints the message on stderr. `--help` or
 * `-h` prints `kUsage` and exits with success, whether it comes before or after the command.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "pack_tool.h"

namespace {

constexpr const char* kUsage =
    R"(usage: nivar-pack [--index-key TABLE] [--script-key KEY] COMMAND ...

A pack is a pair <base>.idx and <base>.pak; PACK names either file or the base.

  create [--scripts] [--seed N] PACK INPUT...
      Builds a pack from files and folders (the regular files directly inside). Entry names are
      the file names: 1 to 23 bytes (GBK), none twice regardless of case, no empty file. At most
      9973 entries, each with a slot in the engine's hash table: the engine reads no others.
      --scripts scrambles each input as a script file (label table + body) for the script pack.
  list PACK
      One line per entry: name, offset (as stored: data position + 5963), size, flags.
  extract [--scripts] [-o FOLDER] PACK [NAME...]
      Writes all entries, or the named ones, into FOLDER (default: the current folder).
      --scripts unscrambles script bodies.
  verify PACK
      Checks that every record lies inside the data file, that no name occurs twice, that the
      index decodes to zeros after its last record and that the engine's table places every
      entry and finds it by name.
  key INDEX
      Recovers the 46-character index key table from any index file and checks it by decoding.
      Prints the table alone on the first line, then the records found after the end of the
      table (the first of size 0), which the engine never reads.
  scramble-script IN OUT
  unscramble-script IN OUT
      Converts one script file between its loose form and its form inside the script pack.

  --index-key TABLE   the 46-character index key table (default: the engine's)
  --script-key KEY    the 12-character script key (default: the engine's)

Exit codes: 0 success, 1 failure (including problems found by verify), 2 bad usage.
)";

}  // namespace

int main(int argc, char** argv) {
  using namespace nivar::packtool;
  Keys keys;
  int i = 1;
  // Options are read only while words start with '-' and before the command word. Every option
  // other than help takes the following word as its value, so `--index-key X list p` leaves `i`
  // pointing at "list".
  for (; i < argc && argv[i][0] == '-'; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    // Checked before reading the value so that a trailing option such as `nivar-pack --script-key`
    // fails with a usage error instead of reading past `argv`.
    if (i + 1 >= argc) return Fail(kExitUsage, option + " needs a value (see --help)");
    std::string value = argv[++i];
    if (option == "--index-key") {
      if (!nivar::archive::ParseIndexKey(value, &keys.index)) {
        return Fail(kExitUsage, "--index-key needs 46 printable ASCII characters");
      }
    } else if (option == "--script-key") {
      if (!nivar::archive::ParseScriptKey(value, &keys.script)) {
        return Fail(kExitUsage, "--script-key needs 12 printable ASCII characters");
      }
    } else {
      return Fail(kExitUsage, "unknown option " + option + " (see --help)");
    }
  }
  // Once the options are consumed, the next word must be the command; everything after it is
  // passed through unparsed, including words that start with '-'.
  if (i >= argc) return Fail(kExitUsage, "no command (see --help)");
  std::string command = argv[i++];
  Args args(argv + i, argv + argc);
  // Any help word among the command's arguments wins over running the command, so `nivar-pack
  // create -h` prints usage and creates nothing.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
  }
  // The command is matched exactly and is case-sensitive; each `Run*` checks its own argument
  // count and reports its own errors.
  if (command == "create") return RunCreate(keys, args);
  if (command == "list") return RunList(keys, args);
  if (command == "extract") return RunExtract(keys, args);
  if (command == "verify") return RunVerify(keys, args);
  if (command == "key") return RunKey(keys, args);
  if (command == "scramble-script") return RunScrambleScript(keys, args);
  if (command == "unscramble-script") return RunUnscrambleScript(keys, args);
  return Fail(kExitUsage, "unknown command " + command + " (see --help)");
}
