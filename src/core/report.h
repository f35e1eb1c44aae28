// Error reporting and logs. Texts are UTF-8; callers convert game text (GBK) first. Log files
// are written in the current folder with CR LF line ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nivar {

// A box captioned "错误", or with "ErrorLog=1" one time-stamped line in "ErrorLog.txt".
// Blocks only the calling thread until the box is closed.
void ReportError(std::string_view text);

// One time-stamped line appended to "ThreadNo<n>.txt", then to "ThreadALL.txt". The text brings
// its own line end.
void AppendThreadLog(int threadNo, std::string_view text);

// The last system error (errno) as text, in a box captioned `caption`.
void ReportSystemError(std::string_view caption);

// Appends under the log lock, writing each LF as CR LF; a file that cannot be opened loses the
// text silently.
void AppendLogFile(const std::string& path, std::string_view bytes);

// "YYYY/MM/DD hh:mm:ss.mmm", the stamp every log line starts with.
std::string LogTimestamp();

}  // namespace nivar
