/*
 * Runs a Dear ImGui tool window on an SDL window and renderer, each window with its own ImGui
 * context. Open makes the window, renderer, context, font atlas and toolkit backends in that
 * order; Handle takes the events routed to it by EventWindowId; Draw renders one frame through the
 * caller's draw callback and presents it; Image renders a frame again and reads it back as BGR
 * pixels. Each method that touches ImGui first makes this window's context current through
 * ContextScope and restores the caller's context when it returns.
 */
#include "platform/sdl/sdl_tool_window.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>

namespace nivar::platform {
namespace {

// Makes `context` current for the scope and gives the previous one back.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

// The common Chinese characters, the kana, and every character of the captions: the whole CJK
// range would make an atlas too large for a small window.
bool LoadFont(const ToolWindowRequest& request, std::string* error) {
  ImGuiIO& io = ImGui::GetIO();
  if (request.fontPath.empty()) {
    io.Fonts->AddFontDefault();
    // With no font path the toolkit's built-in font is loaded and the glyph ranges below are
    // skipped.
    return io.Fonts->Build();
  }
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
  static const ImWchar kKana[] = {0x3000, 0x30FF, 0xFF00, 0xFFEF, 0x2500, 0x25FF, 0};
  builder.AddRanges(kKana);
  // Adding each caption's text puts its characters in the atlas even when they fall outside the
  // ranges above.
  for (const std::string& text : request.texts) builder.AddText(text.c_str());
  ImVector<ImWchar> ranges;
  // `ranges` must stay alive until Build runs, since the font config keeps only a pointer to it;
  // both happen before it goes out of scope.
  builder.BuildRanges(&ranges);
  ImFontConfig config;
  // Selects which face to load when the file holds more than one.
  config.FontNo = request.fontIndex;
  if (!io.Fonts->AddFontFromFileTTF(request.fontPath.c_str(), request.fontPixels, &config,
                                    ranges.Data) ||
      !io.Fonts->Build()) {
    *error = "cannot load the font " + request.fontPath;
    return false;
  }
  return true;
}

}  // namespace

uint32_t EventWindowId(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID;
    case SDL_TEXTINPUT:
      return e.text.windowID;
    case SDL_TEXTEDITING:
      return e.edit.windowID;
    default:
      return 0;
  }
}

SdlToolWindow::~SdlToolWindow() {
  // Backends are shut down inside their own context before it is destroyed; backendsUp_ skips them
  // when Open failed before starting them.
  if (context_) {
    ContextScope scope(context_);
    if (backendsUp_) {
      ImGui_ImplSDLRenderer_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(context_);
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool SdlToolWindow::Open(const ToolWindowRequest& request, std::string* error) {
  request_ = request;
  // The window is centred on the requested point but clamped at the left and top edges: centreX
  // 300 with width 800 gives max(0, -100) = 0.
  window_ =
      SDL_CreateWindow(request.title.c_str(), std::max(0, request.centreX - request.width / 2),
                       std::max(0, request.centreY - request.height / 2), request.width,
                       request.height, SDL_WINDOW_SHOWN);
  if (!window_) {
    *error = SDL_GetError();
    return false;
  }
  windowId_ = SDL_GetWindowID(window_);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    *error = SDL_GetError();
    return false;
  }
  context_ = ImGui::CreateContext();
  // Any early return below leaves the objects made so far for the destructor to release.
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the layout is kept between runs
  // The game owns the pointer's shape; a hidden game cursor must not hide it here.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange | ImGuiConfigFlags_NavEnableKeyboard;
  ImGui::StyleColorsLight();
  if (!LoadFont(request, error)) return false;
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window_) || !ImGui_ImplSDLRenderer_Init(renderer_)) {
    *error = "cannot start the window toolkit";
    return false;
  }
  backendsUp_ = true;
  SDL_RaiseWindow(window_);
  return true;
}

void SdlToolWindow::Handle(const SDL_Event& e) {
  // Closing is left to the request's callback, and the event is not passed on to ImGui.
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
    if (request_.closeBox) request_.closeBox();
    return;
  }
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_ENTER) {
    // Entering the window brings back a visible default pointer whatever the game set.
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
  }
  ContextScope scope(context_);
  ImGui_ImplSDL2_ProcessEvent(&e);
  // Typing goes to the box that has the keyboard, and only while it has it.
  if (ImGui::GetIO().WantTextInput != (SDL_IsTextInputActive() == SDL_TRUE)) {
    if (ImGui::GetIO().WantTextInput)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
}

bool SdlToolWindow::Frame() {
  ContextScope scope(context_);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Without a draw callback the frame reports false, so the window asks to go after one frame.
  const bool keep = request_.draw ? request_.draw() : false;
  ImGui::Render();
  SDL_SetRenderDrawColor(renderer_, 240, 240, 240, 255);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  return keep;
}

bool SdlToolWindow::Draw() {
  const bool keep = Frame();
  SDL_RenderPresent(renderer_);
  return keep;
}

std::vector<uint8_t> SdlToolWindow::Image(int* width, int* height) {
  *width = *height = 0;
  int w = 0, h = 0;
  // With a zero or failed output size, width and height stay 0 and the result is empty.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return {};
  // The back buffer after a present is undefined: the frame is drawn again to be read.
  Frame();
  // Three bytes per pixel with rows packed at w*3: a 640 by 480 output needs 921600 bytes.
  std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_BGR24, pixels.data(), w * 3) != 0)
    return {};
  // The redrawn frame is presented only after it has been read; a failed read returns before this,
  // leaving it unpresented.
  SDL_RenderPresent(renderer_);
  *width = w;
  *height = h;
  return pixels;
}

}  // namespace nivar::platform
