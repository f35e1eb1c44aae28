// Message boxes through SDL. SDL shows a box without a parent window from any thread, before
// or after the video system is up, so boxes never wait for the main loop.
#include <SDL.h>

#include <vector>

#include "platform/message_box.h"
#include "platform/sdl/sdl_message_box.h"

namespace nivar::platform {
namespace {

// Maps the engine's box requests onto SDL_ShowMessageBox with no parent window; each button's id
// is the answer or index it stands for, so the pressed id can be returned as the result.
class SdlMessageBoxes final : public MessageBoxBackend {
 public:
  BoxAnswer Show(const BoxRequest& request) override {
    std::vector<SDL_MessageBoxButtonData> buttons;
    // The answer when SDL fails or reports no button; it stays kOk only for the single-button box,
    // and each two-button case sets it to that box's Escape button.
    BoxAnswer escapeAnswer = BoxAnswer::kOk;
    switch (request.buttons) {
      case BoxButtons::kOk:
        // The one button takes both Return and Escape, so either key answers kOk.
        buttons = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
             static_cast<int>(BoxAnswer::kOk), "OK"}};
        break;
      case BoxButtons::kOkCancel:
        buttons = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(BoxAnswer::kOk), "OK"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(BoxAnswer::kCancel),
             "取消"}};
        escapeAnswer = BoxAnswer::kCancel;
        break;
      case BoxButtons::kYesNo:
        buttons = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(BoxAnswer::kYes), "是"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(BoxAnswer::kNo), "否"}};
        escapeAnswer = BoxAnswer::kNo;
        break;
    }
    // Any icon other than warning or error shows as information.
    uint32_t flags = request.icon == BoxIcon::kWarning ? SDL_MESSAGEBOX_WARNING
                     : request.icon == BoxIcon::kError ? SDL_MESSAGEBOX_ERROR
                                                       : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{flags,
                            nullptr,
                            request.caption.c_str(),
                            request.text.c_str(),
                            static_cast<int>(buttons.size()),
                            buttons.data(),
                            nullptr};
    int pressed = -1;
    // A failed call or a negative id, as when the box is closed without a button, counts as the
    // Escape answer.
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) return escapeAnswer;
    // Button ids were the BoxAnswer values cast to int, so the cast back recovers the answer.
    return static_cast<BoxAnswer>(pressed);
  }

  int Choose(const ChoiceRequest& request) override {
    std::vector<SDL_MessageBoxButtonData> buttons;
    // Each label's button id is its index, so the result is a position in request.labels; no
    // button is a Return or Escape default.
    for (size_t i = 0; i < request.labels.size(); ++i)
      buttons.push_back({0, static_cast<int>(i), request.labels[i].c_str()});
    SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION,
                            nullptr,
                            request.caption.c_str(),
                            request.text.c_str(),
                            static_cast<int>(buttons.size()),
                            buttons.data(),
                            nullptr};
    int pressed = -1;
    // Only a failed call maps to -1 here; a negative id from SDL passes through unchanged.
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
    return pressed;
  }
};

}  // namespace

MessageBoxBackend& SdlMessageBoxBackend() {
  // One instance for the program, built on the first call and returned by reference on every call.
  static SdlMessageBoxes boxes;
  return boxes;
}

}  // namespace nivar::platform
