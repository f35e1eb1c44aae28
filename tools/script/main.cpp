// nivar-script: compiles a script source into the script file the engine loads.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "script_compiler.h"

namespace {

constexpr const char* kUsage =
    R"(usage: nivar-script [--encoding auto|utf8|gbk] [--pack] [--script-key KEY] SOURCE OUTPUT

Compiles a script source into a script file: the 3600-byte label table, then the body in GBK
with CR LF line ends. Every line that begins with '$' is a label; a jump to it continues at that
line. The source may be UTF-8 or GBK (auto: UTF-8 when it is valid UTF-8).

  --pack            scramble the body as the script pack stores it
  --script-key KEY  the 12-character script key (default: the engine's)

Exit codes: 0 success, 1 the source has an error (named with its line), 2 bad usage.
)";

// Prints to stderr with the tool's prefix and returns the given exit code, so every error path is
// a single return.
int Fail(int code, const std::string& text) {
  std::fprintf(stderr, "nivar-script: %s\n", text.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nivar;
  scripttool::CompileOptions options;
  std::string paths[2];
  int pathCount = 0;
  // Options and paths may be mixed in any order. The first two non-option arguments are SOURCE and
  // OUTPUT, and a third one is an error.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--pack") {
      options.scramble = true;
    } else if (arg == "--encoding" || arg == "--script-key") {
      // Options that take a value consume the next argument even when it starts with '-'.
      if (i + 1 >= argc) return Fail(2, arg + " needs a value (see --help)");
      const std::string value = argv[++i];
      if (arg == "--script-key") {
        if (!archive::ParseScriptKey(value, &options.key)) {
          return Fail(2, "--script-key needs 12 printable ASCII characters");
        }
      } else if (value == "auto") {
        options.encoding = scripttool::SourceEncoding::kAuto;
      } else if (value == "utf8") {
        options.encoding = scripttool::SourceEncoding::kUtf8;
      } else if (value == "gbk") {
        options.encoding = scripttool::SourceEncoding::kGbk;
      } else {
        return Fail(2, "--encoding takes auto, utf8 or gbk");
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail(2, "unknown option " + arg + " (see --help)");
    } else if (pathCount < 2) {
      paths[pathCount++] = arg;
    } else {
      return Fail(2, "needs exactly SOURCE and OUTPUT (see --help)");
    }
  }
  if (pathCount != 2) return Fail(2, "needs SOURCE and OUTPUT (see --help)");
  // The source is read whole in binary mode so that its line ends reach the compiler unchanged.
  std::ifstream in(paths[0], std::ios::binary);
  if (!in) return Fail(1, "cannot read " + paths[0]);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string source = bytes.str();
  // sourceName begins every compiler message, so errors name the file as it was typed.
  options.sourceName = paths[0];
  scripttool::CompiledScript compiled;
  std::string error;
  if (!scripttool::CompileScript(source, options, &compiled, &error)) return Fail(1, error);
  // OUTPUT is opened only after compilation succeeds, so a bad source leaves an existing OUTPUT
  // untouched.
  std::ofstream out(paths[1], std::ios::binary | std::ios::trunc);
  out.write(compiled.file.data(), static_cast<std::streamsize>(compiled.file.size()));
  out.close();
  // close() flushes, so the stream state tested after it covers failures in opening, writing and
  // flushing alike.
  if (!out) return Fail(1, "cannot write " + paths[1]);
  return 0;
}
