// A game folder in a temp directory with recorded message boxes and the default keys in force.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "platform/message_box.h"
#include "support/temp_dir.h"

namespace nivar::testing {

class ArchiveFixture : public ::testing::Test {
 protected:
  ArchiveFixture() : chdir_(dir_.path()) {
    platform::SetMessageBoxes(&boxes_);
    archive::Archive().indexKey = archive::DefaultIndexKey();
    archive::Archive().scriptKey = archive::DefaultScriptKey();
  }
  ~ArchiveFixture() override { platform::SetMessageBoxes(nullptr); }

  // The texts of the boxes shown since the last ClearReports.
  std::vector<std::string> Reports() {
    std::vector<platform::BoxRequest> shown = boxes_.Shown();
    std::vector<std::string> texts;
    for (size_t i = consumed_; i < shown.size(); ++i) texts.push_back(shown[i].text);
    return texts;
  }
  void ClearReports() { consumed_ = boxes_.Shown().size(); }

  TempDir dir_;
  ScopedChdir chdir_;
  platform::RecordedMessageBoxes boxes_;
  size_t consumed_ = 0;
};

}  // namespace nivar::testing
