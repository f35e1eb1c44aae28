// Reports built from UTF-8 message parts and GBK script text.
#pragma once

#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "core/report.h"

namespace nivar::script {

// GBK game text as UTF-8 for a report.
inline std::string Utf8(std::string_view gbk) {
  return platform::GbkToUtf8(gbk);
}

}  // namespace nivar::script
