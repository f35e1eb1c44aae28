// One tool window on SDL2 with a Dear ImGui context of its own: the toolkit's SDL backends keep
// their data per context, so two windows never share input or fonts.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

struct ImGuiContext;

namespace nivar::platform {

class SdlToolWindow {
 public:
  ~SdlToolWindow();
  // False with *error when the window, its renderer or its font cannot be made.
  bool Open(const ToolWindowRequest& request, std::string* error);
  uint32_t WindowId() const { return windowId_; }
  // An event addressed to this window.
  void Handle(const SDL_Event& e);
  // One frame; false once `draw` asked for the window to go.
  bool Draw();
  std::vector<uint8_t> Image(int* width, int* height);

 private:
  bool Frame();  // drawn, not yet presented

  ToolWindowRequest request_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  ImGuiContext* context_ = nullptr;
  uint32_t windowId_ = 0;
  bool backendsUp_ = false;
};

// The id of the window an event is addressed to; 0 for events without one.
uint32_t EventWindowId(const SDL_Event& e);

}  // namespace nivar::platform
