#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "patchtool/tool.h"
#include "patchtool/wide_text.h"

namespace nivar::patchtool {
namespace {

using MessageBoxWFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);

class WindowsUi final : public Ui {
 public:
  // user32 is looked up when needed, so the tool starts even where it cannot load; no box then
  // counts as no answer.
  int messageBox(const std::string& caption, const std::string& text, unsigned flags) override {
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    if (!user32) return 0;
    auto show = reinterpret_cast<MessageBoxWFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxW")));
    int answer = show ? show(nullptr, ToWide(text).c_str(), ToWide(caption).c_str(), flags) : 0;
    FreeLibrary(user32);
    return answer;
  }
  void WriteError(const std::string& line) override {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
      std::wstring wide = ToWide(line);
      DWORD written = 0;
      WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    // Raw UTF-8 with "\n", the same bytes as the Linux build writes.
    _setmode(_fileno(stderr), _O_BINARY);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  bool ErrorsOnTerminal() override {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
  }
};

}  // namespace

Ui& SystemUi() {
  static WindowsUi ui;
  return ui;
}

}  // namespace nivar::patchtool
