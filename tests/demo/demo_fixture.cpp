/*
 * Plays the demo through the built engine and reads its output back. Play copies the demo game
 * into a game folder under the temporary one, adds INI keys with InsertKey, and runs the engine
 * headless with frames dumped and optional scripted input. game_ keeps pointing at that folder, so
 * Trace and Frames read the last run's files. Lines and FindLine split and search the traces, and
 * SolidPixels with ShowsGlyph compare dumped frames against a glyph drawn by the font code.
 */
#include "demo_fixture.h"

#include <algorithm>
#include <filesystem>

#include "graphics/plane.h"
#include "text/font.h"
#include "text/glyph.h"

namespace nivar::testing {

namespace fs = std::filesystem;

std::string InsertKey(const std::string& ini, const std::string& section, const std::string& line) {
  // The inserted line ends the way the file does: CRLF when any CRLF is present, otherwise LF.
  const std::string eol = ini.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const size_t header = ini.find("[" + section + "]");
  // When there is no header for the section, a new section holding just this key is appended at
  // the end.
  if (header == std::string::npos) return ini + eol + "[" + section + "]" + eol + line + eol;
  const size_t end = ini.find('\n', header);
  const size_t at = end == std::string::npos ? ini.size() : end + 1;
  std::string out = ini.substr(0, at);
  // When the header is the file's last line and has no newline, an end of line is added first, so
  // "[A]" becomes "[A]\nk=v\n".
  if (end == std::string::npos) out += eol;
  return out + line + eol + ini.substr(at);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  // A final newline yields no empty last line, and empty text yields no lines, but empty lines in
  // between are kept.
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    // The CR is dropped so CRLF traces compare equal to LF ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

size_t FindLine(const std::vector<std::string>& lines, const std::string& marker, size_t from) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(marker) != std::string::npos) return i;
  return std::string::npos;
}

std::vector<std::pair<int, int>> SolidPixels(std::string_view gbkCharacter, int x, int y) {
  text::FontParams params;
  params.letterSpacing = 1;
  params.lineGap = 1;
  text::FontRecord font = text::CreateFontRecord(params);
  graphics::Plane plane;
  EXPECT_TRUE(graphics::CreatePlane(plane, 640, 480));
  text::DrawGlyph(font, plane, gbkCharacter, x, y, 0xFFFFFF, 0x101020, 255);
  std::vector<std::pair<int, int>> solid;
  for (int py = 0; py < 480; ++py) {
    for (int px = 0; px < 640; ++px) {
      const uint8_t* c = plane.colorBits + graphics::ColorOffset(plane, px, py);
      // Only fully opaque, pure white pixels count; anti-aliased edge pixels, which mix in the
      // 0x101020 background, are left out.
      if (plane.maskBits[graphics::MaskOffset(plane, px, py)] == 255 && c[0] == 0xff &&
          c[1] == 0xff && c[2] == 0xff)
        solid.emplace_back(px, py);
    }
  }
  graphics::FreePlane(plane);
  text::FreeFontRecord(font);
  return solid;
}

bool ShowsGlyph(const RgbFrame& f, const std::vector<std::pair<int, int>>& solid, Rgb colour) {
  // With an empty list every frame matches, so callers assert a minimum size first.
  for (const auto& [x, y] : solid)
    if (f.At(x, y) != colour) return false;
  return true;
}

ProcessResult DemoPlay::Play(int quitAfterMs, const std::string& folder,
                             const std::string& inputFile) {
  // An empty folder keeps the previous game_, which starts as the temporary folder itself.
  if (!folder.empty()) game_ = GameFolder{temp_ / folder};
  fs::create_directories(game_.path());
  fs::copy(NIVAR_DEMO_GAME_DIR, game_.path(), fs::copy_options::recursive);
  std::string ini = ReadFile(game_ / "NIVAR.INI");
  ini = InsertKey(ini, "WindowState", "EnableDebugMode1=2718");
  ini = InsertKey(ini, "SystemState", "ErrorLog=1");
  // Each key goes directly under its header, so later insertions come before earlier ones in the
  // section.
  for (const auto& [section, line] : iniKeys_) ini = InsertKey(ini, section, line);
  WriteFile(game_ / "NIVAR.INI", ini);
  ProcessOptions options;
  // The timeout allows 60 s beyond the quit time, so 600000 ms becomes 660 s.
  options.timeoutSeconds = quitAfterMs / 1000 + 60;
  options.env = {{"XDG_RUNTIME_DIR", runtime_.path()},
                 {"XDG_CONFIG_HOME", home_ / "config"},
                 {"XDG_DOCUMENTS_DIR", home_ / "documents"}};
  options.env.insert(options.env.end(), env_.begin(), env_.end());
  std::vector<std::string> args = {game_.path(),     "--headless",   "--dump-frames",
                                   game_ / "frames", "--quit-after", std::to_string(quitAfterMs)};
  if (!inputFile.empty()) {
    args.push_back("--input");
    args.push_back(inputFile);
  }
  return RunProcess(BuiltProgram("nivar"), args, options);
}

std::vector<RgbFrame> DemoPlay::Frames() {
  std::vector<std::string> paths;
  for (const auto& entry : fs::directory_iterator(game_ / "frames"))
    paths.push_back(entry.path().string());
  // Directory iteration order is unspecified, so the paths are sorted and frames come back in
  // file-name order.
  std::sort(paths.begin(), paths.end());
  std::vector<RgbFrame> frames(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string error;
    EXPECT_TRUE(ReadPngFrame(paths[i], &frames[i], &error)) << error;
  }
  return frames;
}

}  // namespace nivar::testing
