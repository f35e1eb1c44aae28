// The texts of the debug keys F5 and F6; the shell puts them on the clipboard and in a box.
#include "config/debug_model.h"
#include "config/debug_text.h"
#include "graphics/graphics_state.h"
#include "script/engine_state.h"

namespace nivar::config {

std::string ClipboardText() {
  script::ScriptEngineState& s = script::State();
  return SharedField(s.game.threads[0].fileName, script::kFileNameSize) + "\n" +
         SharedField(s.game.story.messageText, script::kMessageTextSize) + "\n";
}

std::string GeometryText(const DisplayNumbers& n) {
  return Format("%d %d %d %d %d %d\n%d\n%d %d", n.screenWidth, n.screenHeight, n.clientWidth,
                n.clientHeight, n.desktopWidth, n.desktopHeight, n.offsetY, n.displayWidth,
                n.displayHeight);
}

DisplayNumbers EngineDisplayNumbers(int desktopWidth, int desktopHeight) {
  const graphics::GraphicsState& g = graphics::Graphics();
  return {g.config.screenWidth, g.config.screenHeight,  g.display.fullWidth,
          g.display.fullHeight, desktopWidth,           desktopHeight,
          g.display.offsetY,    g.display.displayWidth, g.display.displayHeight};
}

}  // namespace nivar::config
