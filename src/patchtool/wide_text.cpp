/*
 * Converts between UTF-8 and UTF-16 through the Windows calls. Each direction makes two passes:
 * first it asks for the length needed, then it converts into a string of exactly that size.
 */
#include "patchtool/wide_text.h"

#include <windows.h>

namespace nivar::patchtool {

std::string ToUtf8(const std::wstring& text) {
  // Empty text returns early, since a zero input length makes the call fail.
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  // If measuring fails, size is 0 and the result is an empty string.
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring ToWide(const std::string& text) {
  if (text.empty()) return {};
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // Same two-pass scheme as ToUtf8; a failed measure gives an empty result.
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

}  // namespace nivar::patchtool
