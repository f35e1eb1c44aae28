// The tool's command line, where it finds the pack, how it talks to the user, and its run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/pack_format.h"
#include "patchtool/embedded_pack.h"
#include "patchtool/error_text.h"
#include "patchtool/file_system.h"
#include "patchtool/progress_line.h"

namespace nivar::patchtool {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitDeclined = 2;

// Message-box flags and answers, as the Windows call takes and gives them.
inline constexpr unsigned kBoxYesNoQuestion = 36;
inline constexpr unsigned kBoxInformation = 64;
inline constexpr unsigned kBoxError = 16;
inline constexpr int kAnswerYes = 6;

inline constexpr const char* kBoxCaption =
    "NIVAR 演示游戏 图片更新 — NIVAR 制作组发布 https://nivar.example.org";

struct Arguments {
  bool quiet = false;
  bool remove = false;
};
Arguments parseArgs(const std::vector<std::string>& arguments);

struct Layout {
  std::string folder;
  std::string pakPath;  // spelt as on disk; the side files are named after these
  std::string idxPath;
};
// The path of the file `name` in `folder` as the engine finds it, without regard to ASCII letter
// case; empty when there is none.
std::string FindFileIgnoringCase(FileSystem& fs, const std::string& folder, std::string_view name);
// The folders searched, in order, without repeats.
std::vector<std::string> LayoutCandidates(const std::string& exeFolder,
                                          const std::string& currentFolder);
ErrorText findLayout(FileSystem& fs, Layout* layout);

// The user's side of the tool: boxes on Windows, the terminal on Linux.
class Ui {
 public:
  virtual ~Ui() = default;
  // Returns the button pressed; 0 when no answer could be had.
  virtual int messageBox(const std::string& caption, const std::string& text, unsigned flags) = 0;
  virtual void WriteError(const std::string& line) = 0;
  // Whether the error stream is a terminal, where a progress line may be redrawn in place.
  virtual bool ErrorsOnTerminal() { return false; }
};
Ui& SystemUi();

// Reports `text` and gives back `code` for the process to end with.
int failExit(Ui& ui, bool quiet, const std::string& text, int code);

struct ToolContext {
  FileSystem& fs;
  Ui& ui;
  std::function<ErrorText(std::vector<PackEntry>*)> loadPack;
  archive::IndexKeyTable key;
  std::function<uint64_t()> nowMs = SteadyMilliseconds;
};
// The whole run; returns the exit code.
int RunTool(const std::vector<std::string>& arguments, ToolContext& context);

}  // namespace nivar::patchtool
