/*
 * Lists the picture files of the cover folder and runs the paged screen on which the player picks
 * one. ListUserGraphics filters the folder's names, sorts them and converts them to GBK.
 * UserGraphicPicker puts the no-picture entry in front and hands the list to PickerView.
 * PickerView loads its six pictures once and renders each page into page_. It then loops: copy
 * page_ to the back plane, light the usable code under the cursor from over_, and act on clicks
 * until a choice, a cancel or the quit flag ends it.
 */
#include "screens/user_picture_picker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_ops.h"
#include "platform/encoding.h"
#include "save/save_state.h"
#include "screens/cover_text.h"
#include "screens/gallery_parts.h"
#include "screens/screen_parts.h"
#include "screens/screens.h"

namespace nivar::screens {
namespace {

// The picker's layout. Rows are the mask codes 1 .. kRows, top to bottom; each entry's name is
// drawn inside its row's button.
constexpr int32_t kRows = 8;
// These are the mask codes of the two page buttons and the close button; the row codes 1..8 sit
// below them.
constexpr int32_t kPreviousPage = 20, kNextPage = 21, kClose = 30;
constexpr int32_t kNameSize = 16, kNameWeight = 500, kNameInset = 8;
constexpr uint32_t kNameColour = 0xFFFFFF;
// "UsrGrpParts": the digits 0 .. 9 and then "/", side by side in cells of this size.
constexpr int32_t kDigitWidth = 10, kDigitHeight = 16, kSlashCell = 10;
// Screen position of the page number's first cell; each later cell is placed 10 pixels to its
// right.
constexpr int32_t kPageNumberX = 296, kPageNumberY = 440;

bool PictureExtension(std::string extension) {
  // The extension is lowercased byte by byte, so ".PNG" and ".png" both match.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".bmp" || extension == ".jpg" || extension == ".png";
}

// The name as GBK when it converts both ways unchanged and fits the register. A backslash is a
// folder separator to the engine, so such a name could not be opened again.
bool ToRegisterName(const std::string& utf8, std::string* gbk) {
  if (utf8.find('\\') != std::string::npos) return false;
  *gbk = platform::Utf8ToGbk(utf8);
  // The round trip drops names whose conversion loses characters. Example: a name converting to
  // 255 GBK bytes exceeds the 254-byte limit and is left out.
  return gbk->size() <= kUserGraphicNameMax && platform::GbkToUtf8(*gbk) == utf8;
}

class PickerView {
 public:
  // With an empty `current`, the first entry (the no-picture entry, as UserGraphicPicker builds
  // the list) is the one marked in use, so entries_ must hold at least one name.
  PickerView(std::vector<std::string> entries, std::string_view current)
      : entries_(std::move(entries)), current_(current.empty() ? entries_[0] : current) {}
  UserGraphicChoice Run();

 private:
  graphics::Plane& Back() { return graphics::PlaneByNumber(0); }
  // Ceiling division: 9 entries give 2 pages, 8 give 1, 0 give 0.
  int32_t Pages() const { return (static_cast<int32_t>(entries_.size()) + kRows - 1) / kRows; }
  // The entry a row shows on this page, or -1.
  int32_t EntryAt(int32_t code) const;
  // Codes that do something now; the others are parts of the picture.
  int32_t Usable(int32_t code) const;
  void DrawPage();
  void DrawPageNumber();
  void DrawDigit(int32_t* x, int32_t cell);

  std::vector<std::string> entries_;  // "不使用" first, then the files
  std::string current_;
  int32_t pageNo_ = 0;
  WorkPlane base_, over_, inUse_, dead_, parts_, mask_, page_;
};

int32_t PickerView::EntryAt(int32_t code) const {
  if (code < 1 || code > kRows) return -1;
  // Example: on page 1, row code 3 maps to entry 1 * 8 + 3 - 1 = 10. A row past the list's end
  // gives -1.
  const int32_t entry = pageNo_ * kRows + code - 1;
  return entry < static_cast<int32_t>(entries_.size()) ? entry : -1;
}

int32_t PickerView::Usable(int32_t code) const {
  // A page button that leads nowhere, and a row without an entry, become 0, so they neither light
  // up nor react to a click.
  if (code == kClose) return code;
  if (code == kPreviousPage) return pageNo_ > 0 ? code : 0;
  if (code == kNextPage) return pageNo_ + 1 < Pages() ? code : 0;
  return EntryAt(code) >= 0 ? code : 0;
}

void PickerView::DrawDigit(int32_t* x, int32_t cell) {
  // A cell's source x in the parts picture is cell * 10, so cell 10 picks the slash that follows
  // the ten digits.
  DrawPart(*page_, *x, kPageNumberY, kDigitWidth, kDigitHeight, *parts_, cell * kDigitWidth, 0);
  *x += kDigitWidth;
}

void PickerView::DrawPageNumber() {
  int32_t x = kPageNumberX;
  // Example: page 2 of 12 draws "2", "/", "1", "2" from left to right, each 10 pixels wide.
  for (const char c : std::to_string(pageNo_ + 1)) DrawDigit(&x, c - '0');
  DrawDigit(&x, kSlashCell);
  for (const char c : std::to_string(Pages())) DrawDigit(&x, c - '0');
}

void PickerView::DrawPage() {
  CopyPlane(*page_, *base_);
  // Page buttons that lead nowhere are painted over with their dead look from UsrGrpBC.
  if (pageNo_ == 0) DrawRegion(*page_, *dead_, *mask_, kPreviousPage);
  if (pageNo_ + 1 >= Pages()) DrawRegion(*page_, *dead_, *mask_, kNextPage);
  const CoverFont font(kNameSize, kNameWeight);
  for (int32_t code = 1; code <= kRows; ++code) {
    const int32_t entry = EntryAt(code);
    // Rows past the last entry on the final page are left blank.
    if (entry < 0) break;
    const std::string& name = entries_[static_cast<size_t>(entry)];
    // The entry is matched by its GBK name, so the one in use is marked on whichever page it
    // falls.
    if (name == current_) DrawRegion(*page_, *inUse_, *mask_, code);
    const MaskBounds row = FindMaskBounds(*mask_, code);
    if (!row.found) continue;
    // Centres the 16-pixel name vertically in its row; a row shorter than the text keeps the text
    // at the row's top.
    const int32_t top = row.top + std::max(0, (row.bottom - row.top + 1 - kNameSize) / 2);
    DrawLine(*page_, font.record(), name, row.left + kNameInset, top, kNameColour);
  }
  DrawPageNumber();
}

UserGraphicChoice PickerView::Run() {
  LoadScreenPicture("UsrGrp", *base_);
  LoadScreenPicture("UsrGrpC", *over_);
  LoadScreenPicture("UsrGrpS", *inUse_);
  LoadScreenPicture("UsrGrpBC", *dead_);
  LoadScreenPicture("UsrGrpParts", *parts_);
  LoadScreenPicture("UsrGrpMask", *mask_);
  DrawPage();
  const int32_t w = graphics::PlaneWidth(*mask_), h = graphics::PlaneHeight(*mask_);
  NoteWaitingForPlayer();
  int32_t hovered = 0;
  for (;;) {
    CopyPlane(Back(), *page_);
    const int32_t active = Usable(HitTestMask(*mask_, 0, 0, w, h, h));
    if (active != hovered && active != 0) PlayHoverSound();
    hovered = active;
    if (active != 0) graphics::DrawMaskedRegion(Back(), 0, 0, w, h, *over_, *mask_, active);

    // A right click cancels before any left click in the same pass is looked at.
    if (TakeRightClick(nullptr) != 0) return {};
    GamePoint at;
    if (TakeClick(&at, -1) != 0) {
      const int32_t clicked = Usable(HitTestMaskAt(*mask_, 0, 0, w, h, h, at));
      if (clicked != 0) PlayClickSound();
      if (clicked == kClose) return {};
      if (clicked == kPreviousPage || clicked == kNextPage) {
        // Usable has already refused page moves past either end, so pageNo_ stays within
        // 0..Pages() - 1.
        pageNo_ += clicked == kNextPage ? 1 : -1;
        DrawPage();
      } else if (const int32_t entry = EntryAt(clicked); entry == 0) {
        return {PickResult::kNoPicture, {}};
      } else if (entry > 0) {
        return {PickResult::kPicture, entries_[static_cast<size_t>(entry)]};
      }
    }
    if (ScreenWait()) return {PickResult::kQuitFlag, {}};
  }
}

}  // namespace

std::vector<std::string> ListUserGraphics(const std::string& folder) {
  std::vector<std::string> utf8Names;
  std::error_code ec;
  // An error opening or advancing the iterator ends the loop quietly. The list then holds whatever
  // was gathered so far, which is nothing for a folder that cannot be opened.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code kindError;
    // An entry whose kind cannot be read counts as not regular and is skipped.
    if (!it->is_regular_file(kindError)) continue;
    const std::filesystem::path name = it->path().filename();
    if (PictureExtension(name.extension().string())) utf8Names.push_back(name.string());
  }
  // The UTF-8 names are sorted before conversion, so the order follows their UTF-8 bytes.
  std::sort(utf8Names.begin(), utf8Names.end());
  std::vector<std::string> names;
  for (const std::string& utf8 : utf8Names) {
    std::string gbk;
    if (ToRegisterName(utf8, &gbk)) names.push_back(std::move(gbk));
  }
  return names;
}

std::string NoUserGraphicEntry() {
  return platform::Utf8ToGbk("不使用");
}

UserGraphicChoice UserGraphicPicker(std::string_view current) {
  std::vector<std::string> entries{NoUserGraphicEntry()};
  // The folder's files follow the no-picture entry, so each file's index in entries_ is its list
  // index plus one.
  for (std::string& name : ListUserGraphics(save::CoverDataFolder()))
    entries.push_back(std::move(name));
  PickerView view(std::move(entries), current);
  return view.Run();
}

}  // namespace nivar::screens
