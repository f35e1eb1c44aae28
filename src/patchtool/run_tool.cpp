/*
 * Drives one run of the tool. It loads the carried pictures and finds the pack and index, then
 * asks for confirmation unless quiet. It then reverts or applies with a progress line on the error
 * stream, and reports the outcome in a box and as the exit code. Every failure goes through
 * failExit.
 */
#include <exception>

#include "patchtool/patch.h"
#include "patchtool/tool.h"

namespace nivar::patchtool {
namespace {

std::string Summary(const ApplyCounts& counts) {
  return "写入 " + std::to_string(counts.written) + " 张，已是最新 " +
         std::to_string(counts.alreadyDone) + " 张，索引中没有 " + std::to_string(counts.notFound) +
         " 张。";
}

int Run(const Arguments& arguments, ToolContext& context) {
  std::vector<PackEntry> pictures;
  // The pack is loaded for a revert too, so a bad pack fails either mode.
  ErrorText error = context.loadPack(&pictures);
  if (!error.empty()) {
    return failExit(context.ui, arguments.quiet, Wrap(kPackLoadError, error), kExitFailure);
  }
  Layout layout;
  error = findLayout(context.fs, &layout);
  if (!error.empty()) return failExit(context.ui, arguments.quiet, error, kExitFailure);
  if (!arguments.quiet) {
    const char* question = arguments.remove ? "确认执行图片卸载吗？" : "确认执行图片汉化吗？";
    // Any answer but yes declines, including 0 when no answer could be had.
    if (context.ui.messageBox(kBoxCaption, question, kBoxYesNoQuestion) != kAnswerYes) {
      return kExitDeclined;
    }
  }
  // The line lives to the end of Run; its destructor ends it if an exception leaves early.
  ProgressLine line(
      context.ui.ErrorsOnTerminal(), context.nowMs,
      [&context](const std::string& text) { context.ui.WriteError(text); },
      arguments.remove ? "正在还原图片" : "正在写入图片");
  ProgressFn progress = [&line](int done, int total) { line.Update(done, total); };
  if (arguments.remove) {
    error = Revert(context.fs, layout.pakPath, layout.idxPath, context.key, progress);
    // Finished before any box or error text, so those start on a line of their own.
    line.Finish();
    if (!error.empty()) return failExit(context.ui, arguments.quiet, error, kExitFailure);
    if (!arguments.quiet) context.ui.messageBox(kBoxCaption, "图片卸载完成。", kBoxInformation);
    return kExitSuccess;
  }
  ApplyCounts counts;
  error =
      Apply(context.fs, layout.pakPath, layout.idxPath, pictures, context.key, &counts, progress);
  line.Finish();
  if (!error.empty()) return failExit(context.ui, arguments.quiet, error, kExitFailure);
  if (!arguments.quiet) {
    context.ui.messageBox(kBoxCaption, "图片汉化完成。\n" + Summary(counts), kBoxInformation);
  }
  return kExitSuccess;
}

}  // namespace

int failExit(Ui& ui, bool quiet, const std::string& text, int code) {
  // Always written to the error stream, even when quiet; the box appears only when not quiet.
  ui.WriteError("错误: " + text + "\n");
  if (!quiet) ui.messageBox(kBoxCaption, "错误: " + text, kBoxError);
  return code;
}

int RunTool(const std::vector<std::string>& arguments, ToolContext& context) {
  Arguments parsed = parseArgs(arguments);
  // parseArgs runs outside the try, so only exceptions from Run are caught here.
  try {
    return Run(parsed, context);
  } catch (const std::exception& exception) {
    // Only memory exhaustion gets here; it ends the run like any other failure.
    return failExit(context.ui, parsed.quiet, exception.what(), kExitFailure);
  }
}

}  // namespace nivar::patchtool
