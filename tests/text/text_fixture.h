// A test's surroundings for text: a game folder as the current folder, recorded message boxes
// and the fake glyph source.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "support/temp_dir.h"
#include "text/fake_glyphs.h"

namespace nivar::text::testing {

class TextFixture : public ::testing::Test {
 protected:
  TextFixture() { platform::SetMessageBoxes(&boxes_); }
  ~TextFixture() override { platform::SetMessageBoxes(nullptr); }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const platform::BoxRequest& r : boxes_.Shown()) texts.push_back(r.text);
    return texts;
  }

  nivar::testing::TempDir dir_;
  nivar::testing::ScopedChdir cd_{dir_.path()};
  platform::RecordedMessageBoxes boxes_;
  ScopedFakeGlyphs fake_;
};

}  // namespace nivar::text::testing
