// orsa42_img_update: writes the pictures it carries into the game's picture pack, or reverts it.
#include <string>
#include <vector>

#include "patchtool/index_key.h"
#include "patchtool/tool.h"

#ifdef _WIN32
#include <windows.h>

#include "patchtool/wide_text.h"
#else
#include <csignal>
#endif

namespace {

int Main(const std::vector<std::string>& arguments) {
  using namespace nivar::patchtool;
  ToolContext context{SystemFileSystem(), SystemUi(), LoadPack, ToolIndexKey()};
  return RunTool(arguments, context);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // A crash must end the process, never wait behind a system dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(nivar::patchtool::ToUtf8(argv[i]));
  return Main(arguments);
}
#else
int main(int argc, char** argv) {
  // Failed writes must come back as errors, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  return Main(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
