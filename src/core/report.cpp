/*
 * Sends reports either to a message box or to log files, the choice made on each call from the
 * ErrorLog setting. Every log line starts with LogTimestamp and goes through AppendLogFile, which
 * converts line ends and appends under the log lock. AppendThreadLog holds that same lock around
 * both of its appends.
 */
#include "core/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/locks.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace nivar {

std::string LogTimestamp() {
  platform::LocalTime t = platform::Now();
  char stamp[64];
  // Zero-padded fixed-width fields, so 7 milliseconds prints as 007.
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return stamp;
}

void AppendLogFile(const std::string& path, std::string_view bytes) {
  std::string crlf;
  crlf.reserve(bytes.size() + 8);
  // A CR goes before each LF; CRs already in the text are copied as they are.
  for (char c : bytes) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  // Only the file access is under the lock; the conversion above runs unlocked.
  std::lock_guard lock(Locks().log);
  std::FILE* f = std::fopen(platform::ResolvePath(path).c_str(), "ab");
  if (!f) return;
  std::fwrite(crlf.data(), 1, crlf.size(), f);
  std::fclose(f);
}

void ReportError(std::string_view text) {
  // Read on every call; any value but 1, including an absent key, shows the box instead.
  if (ReadConfigInt("SystemState", "ErrorLog", 0) != 1) {
    platform::ShowMessageBox("错误", std::string(text));
    return;
  }
  std::string line = "ErrorLog " + LogTimestamp() + "\t";
  line.append(text);
  line.push_back('\n');
  AppendLogFile("ErrorLog.txt", line);
}

void AppendThreadLog(int threadNo, std::string_view text) {
  std::string line = LogTimestamp() + "\t";
  line.append(text);
  // AppendLogFile takes this same lock again inside each of the two calls.
  std::lock_guard lock(Locks().log);  // both files get the same line, with nothing in between
  AppendLogFile("ThreadNo" + std::to_string(threadNo) + ".txt", line);
  AppendLogFile("ThreadALL.txt", line);
}

void ReportSystemError(std::string_view caption) {
  // errno is copied first, since building the caption string below may change it.
  int error = errno;
  platform::ShowMessageBox(std::string(caption), std::strerror(error));
}

}  // namespace nivar
