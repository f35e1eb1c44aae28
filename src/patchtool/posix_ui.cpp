#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "patchtool/tool.h"

namespace nivar::patchtool {
namespace {

std::string Trimmed(std::string text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Without a display, the terminal stands in for the boxes: a question becomes a prompt, a notice
// a line on the standard output; errors are already on the error stream.
class TerminalUi final : public Ui {
 public:
  int messageBox(const std::string&, const std::string& text, unsigned flags) override {
    if (flags == kBoxYesNoQuestion) return Ask(text);
    if (flags == kBoxInformation) std::cout << text << std::endl;
    return 1;
  }
  void WriteError(const std::string& line) override {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  bool ErrorsOnTerminal() override { return isatty(STDERR_FILENO) != 0; }

 private:
  static int Ask(const std::string& question) {
    if (!isatty(STDIN_FILENO)) {
      std::cerr << question << "\n无法交互确认；请在终端运行或加 -f" << std::endl;
      return 0;
    }
    std::cout << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return 0;
    std::string folded = FoldName(Trimmed(answer));
    return folded == "y" || folded == "yes" ? kAnswerYes : 7;
  }
};

}  // namespace

Ui& SystemUi() {
  static TerminalUi ui;
  return ui;
}

}  // namespace nivar::patchtool
