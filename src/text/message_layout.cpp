/*
 * Lays a GBK message with markup out into positioned characters. Layout walks the bytes. Two-byte
 * characters and plain bytes go to Place, parenthesised groups become style, ruby and line-break
 * commands, angle-bracket groups are placed as literal text, and variable names are looked up
 * through the text hooks. Place measures each character in the current font and wraps at the right
 * edge, letting one hanging mark per line overhang. When a new line would pass the bottom it ends
 * with an ellipsis, and it lowers the next character's alpha start by the character delay.
 */
#include "text/message_layout.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "core/report.h"
#include "platform/encoding.h"
#include "text/font.h"
#include "text/text_hooks.h"
#include "text/text_state.h"

namespace nivar::text {
namespace {

constexpr size_t kMaxMessageBytes = 4095;
constexpr size_t kMaxGroupBytes = 128;
constexpr size_t kMaxNameBytes = 63;
constexpr int kMaxRubyChars = 3;
constexpr uint16_t kEllipsis = 0xADA1;  // the bytes A1 AD

// Two-byte codes as lead * 256 + trail. The tables keep the engine's byte pairs, which are not
// GBK punctuation.
constexpr uint16_t kHanging[] = {
    0x8340, 0x8141, 0x8142, 0x8342, 0x8143, 0x8344, 0x8145, 0x8346, 0x8148, 0x8348,
    0x8149, 0x8158, 0x815B, 0x8362, 0x816A, 0x8176, 0x8178, 0x817A, 0x8383, 0x8385,
    0x8387, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5,
};
// factor picks the entry of Text().charWait that multiplies the character delay after this code.
struct WaitCode {
  uint16_t code;
  int factor;  // index into CHARWAIT-n
};
constexpr WaitCode kWaitCodes[] = {{0x8141, 0}, {0x8142, 1}, {0x8145, 2},
                                   {0x8163, 3}, {0x8148, 4}, {0x8149, 5}};

// LeadTrail puts the lead byte high to match the tables above, while LowFirst puts it low for
// LaidOutChar codes: the bytes A1 AD give 0xA1AD and 0xADA1.
uint16_t LeadTrail(std::string_view ch) {
  const auto b0 = static_cast<unsigned char>(ch[0]);
  return ch.size() == 2 ? static_cast<uint16_t>(b0 * 256 + static_cast<unsigned char>(ch[1])) : b0;
}

uint16_t LowFirst(std::string_view ch) {
  const auto b0 = static_cast<unsigned char>(ch[0]);
  return ch.size() == 2 ? static_cast<uint16_t>(b0 | static_cast<unsigned char>(ch[1]) << 8) : b0;
}

bool IsHanging(uint16_t leadTrail) {
  return std::find(std::begin(kHanging), std::end(kHanging), leadTrail) != std::end(kHanging);
}

// Numbers below 0 name the table's unused head.
bool IsFont(int32_t n) {
  return n >= 0 && FontByNumber(n) != nullptr;
}

std::optional<std::string> VariableText(std::string_view name) {
  const TextHooks& hooks = Hooks();
  // Without a hook, every variable reads as unknown.
  if (!hooks.variableText) return std::nullopt;
  return hooks.variableText(name);
}

// An integer value as scripts write one: TRUE, FALSE, an Int variable or a decimal number.
int32_t IntValue(std::string_view s) {
  if (s == "TRUE") return 1;
  if (s == "FALSE") return 0;
  std::string fromVariable;
  // The variable's text replaces s and is kept in fromVariable because s views it; an unknown
  // variable reads as empty and so as 0.
  if (!s.empty() && (s[0] == ':' || s[0] == '@' || s[0] == '_')) {
    fromVariable = VariableText(s).value_or("");
    s = fromVariable;
  }
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT32_MAX);
  return static_cast<int32_t>(negative ? -v : v);
}

// Missing parts stay 0, parts past the third are ignored, and each is clamped to 0..255: "255,128"
// gives 0xFF8000.
uint32_t Rgb(std::string_view values) {
  int32_t c[3] = {};
  for (int32_t& v : c) {
    const size_t comma = values.find(',');
    v = std::clamp(IntValue(values.substr(0, comma)), 0, 255);
    if (comma == std::string_view::npos) break;
    values.remove_prefix(comma + 1);
  }
  return static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 |
         static_cast<uint32_t>(c[2]);
}

// The text between an opening byte at `open` and its closing byte, cut to kMaxGroupBytes at a
// character boundary. `end` is past the closing byte, or npos when the text ends first.
struct Enclosed {
  std::string_view content;
  size_t end;
};

// Stepping by whole characters keeps a trail byte equal to the closing byte from ending the group.
// kept only advances while the content fits, so 130 one-byte characters keep 128, and a two-byte
// character crossing byte 128 is dropped whole.
Enclosed FindEnclosed(std::string_view text, size_t open, char close) {
  size_t i = open + 1, kept = i;
  while (true) {
    const int n = CharacterBytes(text.substr(i));
    if (n == 0) return {text.substr(open + 1, kept - open - 1), std::string_view::npos};
    if (n == 1 && text[i] == close) return {text.substr(open + 1, kept - open - 1), i + 1};
    i += static_cast<size_t>(n);
    if (i - open - 1 <= kMaxGroupBytes) kept = i;
  }
}

class Layout {
 public:
  Layout(const LayoutRequest& request, std::vector<LaidOutChar>* out)
      : r_(request), out_(out), font_(request.defaultFont) {
    x_ = r_.left;
    y_ = r_.top;
    ResetStyle();
  }

  void Run(std::string_view text) {
    // A bad default font is reported and font 0 is tried. If 0 is missing too, nothing is laid
    // out; otherwise 0 becomes the default that (R) and a bad (F) fall back to.
    if (!IsFont(font_)) {
      ReportBadFont(font_);
      font_ = 0;
      if (!IsFont(font_)) return;
      defaultFont_ = font_;
    }
    text = text.substr(0, std::min(text.size(), kMaxMessageBytes));
    size_t i = 0;
    while (!stopped_) {
      const int n = CharacterBytes(text.substr(i));
      if (n == 0) return;
      if (n == 2) {
        Place(text.substr(i, 2));
        i += 2;
        continue;
      }
      const char c = text[i];
      // A line break stops the layout after reporting the whole message; characters already placed
      // are kept.
      if (c == '\r' || c == '\n') {
        ReportError("消息框内禁止使用回车");
        ReportError(platform::GbkToUtf8(text));
        return;
      }
      if (c == '(' || c == '<') {
        const Enclosed e = FindEnclosed(text, i, c == '(' ? ')' : '>');
        // Parenthesised groups are commands, while angle-bracket groups are placed as they stand,
        // so markup inside them is not read.
        if (c == '(')
          Group(e.content);
        else
          PlaceText(e.content);
        // An unclosed group is still carried out, then the layout ends.
        if (e.end == std::string_view::npos) return;
        i = e.end;
      } else if (c == ':' || c == '@' || c == '_') {
        i = Variable(text, i);
      } else {
        Place(text.substr(i, 1));
        ++i;
      }
    }
  }

 private:
  void ResetStyle() {
    font_ = defaultFont_ = r_.defaultFont;
    textRgb_ = r_.textRgb;
    outlineRgb_ = r_.outlineRgb;
  }

  // Not checked here: Run rejects a bad font before any Place, and later assignments only use
  // numbers IsFont accepted or defaultFont_.
  const FontRecord& Font() const { return *FontByNumber(font_); }

  static void ReportBadFont(int32_t n) {
    ReportError("字体编号" + std::to_string(n) + "不在字体表内");
  }

  // The first byte names the command and the rest are its arguments, so "(C255,0,0)" sets red
  // text. keepStyle blocks C, S, F and R, but E and Y still act.
  void Group(std::string_view g) {
    if (g.empty()) return;
    const std::string_view args = g.substr(1);
    switch (g[0]) {
      case 'C':
      case 'c':
        if (!r_.keepStyle) textRgb_ = Rgb(args);
        break;
      case 'S':
      case 's':
        if (!r_.keepStyle) outlineRgb_ = Rgb(args);
        break;
      case 'F':
      case 'f': {
        // The number is read, with any variable lookup, even when keepStyle then ignores it.
        const int32_t n = IntValue(args);
        if (r_.keepStyle) break;
        if (!IsFont(n)) {
          ReportBadFont(n);
          font_ = defaultFont_;
        } else {
          font_ = n;
        }
        break;
      }
      case 'R':
      case 'r':
        if (!r_.keepStyle) {
          font_ = defaultFont_;
          textRgb_ = r_.textRgb;
          outlineRgb_ = r_.outlineRgb;
        }
        break;
      case 'E':
      case 'e':
        NewLine();
        break;
      case 'Y':
      case 'y':
        Ruby(args);
        break;
      default:
        break;
    }
  }

  // Only two-byte characters count. The width sums the advances of the first three in the ruby
  // font, without the player's font offset. The record waits in pendingRuby_ for the next placed
  // character, and a second (Y) before then replaces it.
  void Ruby(std::string_view text) {
    RubyRecord ruby;
    const FontRecord* rubyFont = FontByNumber(Text().maxFont / 2 - 3);
    int width = 0;
    for (size_t i = 0; const int n = CharacterBytes(text.substr(i)); i += static_cast<size_t>(n)) {
      if (n != 2) continue;
      const std::string_view ch = text.substr(i, 2);
      if (ruby.count < kMaxRubyChars) {
        ruby.chars[ruby.count] = LowFirst(ch);
        if (rubyFont) width += MeasureGlyph(*rubyFont, ch, 0).advance;
      }
      if (ruby.count < UINT16_MAX) ++ruby.count;
    }
    ruby.width = static_cast<uint16_t>(std::clamp(width, 0, int{UINT16_MAX}));
    // Reported at most once per layout, however many groups overflow.
    if (ruby.count > kMaxRubyChars && !rubyReported_) {
      ReportError("注音可用字数已超出上限");
      rubyReported_ = true;
    }
    pendingRuby_ = ruby;
  }

  // A name runs to "(", a two-byte character, a line end or the end, at most kMaxNameBytes.
  size_t Variable(std::string_view text, size_t at) {
    // The name keeps its prefix and stays under kMaxNameBytes bytes. A prefix followed at once by
    // "(", a two-byte character, a line end or the end is placed as a literal character.
    size_t i = at + 1;
    while (i - at < kMaxNameBytes && CharacterBytes(text.substr(i)) == 1 && text[i] != '(' &&
           text[i] != '\r' && text[i] != '\n')
      ++i;
    if (i == at + 1) {
      Place(text.substr(at, 1));
      return i;
    }
    const std::string_view name = text.substr(at, i - at);
    if (const std::optional<std::string> value = VariableText(name)) {
      // The value is placed as plain characters, so markup inside it is not read.
      PlaceText(*value);
    } else {
      // An unknown name is reported and skipped, and scanning goes on after it.
      ReportError(platform::GbkToUtf8(name) + "的变量名无法检索");
    }
    return i;
  }

  void PlaceText(std::string_view plain) {
    for (size_t i = 0; !stopped_;) {
      const int n = CharacterBytes(plain.substr(i));
      if (n == 0) return;
      Place(plain.substr(i, static_cast<size_t>(n)));
      i += static_cast<size_t>(n);
    }
  }

  // An empty line still takes the current font's height.
  void NewLine() {
    const FontRecord& f = Font();
    // The line height is the tallest font placed on the line, plus the current font's gap: heights
    // 24 and 32 with a gap of 4 move y by 36.
    y_ += (lineHeight_ > 0 ? lineHeight_ : f.lineHeight) + f.lineGap;
    x_ = r_.left;
    lineHeight_ = 0;
    lineChars_ = 0;
    hung_ = false;
    freshLine_ = true;
  }

  void Place(std::string_view ch) {
    // At the cap the layout stops silently, without an ellipsis.
    if (out_->size() >= static_cast<size_t>(kMaxLaidOutChars)) {
      stopped_ = true;
      return;
    }
    const FontRecord& f = Font();
    const uint16_t leadTrail = LeadTrail(ch);
    GlyphResult g = MeasureGlyph(f, ch, ClampCoord(x_));
    // A line only wraps once it holds a character, so one wider than the box still sits at the
    // left edge. Each line lets only its first hanging mark past the edge.
    if (x_ + g.advance > r_.right && lineChars_ > 0) {
      if (IsHanging(leadTrail) && !hung_) {
        hung_ = true;
      } else {
        NewLine();
        // Measured again because the result's width includes the origin x.
        g = MeasureGlyph(f, ch, ClampCoord(x_));
      }
    }
    // Only the first character after a line break is checked against the bottom; the first line is
    // never checked because freshLine_ starts false.
    if (freshLine_) {
      freshLine_ = false;
      if (y_ + f.lineHeight > r_.bottom) {
        // The character that does not fit is not placed; the last one placed becomes the ellipsis
        // instead.
        EndWithEllipsis();
        return;
      }
    }
    LaidOutChar c;
    c.code = LowFirst(ch);
    c.font = font_;
    c.textRgb = textRgb_;
    c.outlineRgb = outlineRgb_;
    c.start = start_;
    c.x = ClampCoord(x_);
    c.y = ClampCoord(y_);
    c.glyph = g;
    c.ruby = pendingRuby_;
    pendingRuby_ = RubyRecord{};
    out_->push_back(c);

    lineHeight_ = std::max(lineHeight_, f.lineHeight);
    ++lineChars_;
    x_ += g.advance;
    // Example: a charDelay of 255 starts the next character 255 lower, and after a wait code with
    // charWait 2 it starts 510 lower. The value is clamped to the int32 range.
    int64_t delay = r_.charDelay;
    for (const WaitCode& w : kWaitCodes)
      if (w.code == leadTrail) delay *= Text().charWait[w.factor];
    start_ = static_cast<int32_t>(std::clamp<int64_t>(start_ - delay, INT32_MIN, INT32_MAX));
  }

  void EndWithEllipsis() {
    stopped_ = true;
    if (out_->empty()) return;
    // The last character keeps its position, font and colours; it loses its ruby and is measured
    // again as the ellipsis.
    LaidOutChar& last = out_->back();
    last.code = kEllipsis;
    last.ruby = RubyRecord{};
    if (const FontRecord* f = FontByNumber(last.font))
      last.glyph = MeasureGlyph(*f, CodeBytes(kEllipsis).view(), last.x);
  }

  // A reference: the request must outlive the Layout, which LayoutMessage's single statement
  // ensures.
  const LayoutRequest& r_;
  std::vector<LaidOutChar>* out_;
  int32_t font_, defaultFont_ = 0;
  uint32_t textRgb_ = 0, outlineRgb_ = 0;
  // Kept in 64 bits so adding advances and line heights cannot overflow before ClampCoord.
  int64_t x_ = 0, y_ = 0;
  int32_t start_ = 0;
  int32_t lineHeight_ = 0, lineChars_ = 0;
  bool hung_ = false, freshLine_ = false, stopped_ = false, rubyReported_ = false;
  RubyRecord pendingRuby_;
};

}  // namespace

int LayoutMessage(std::string_view text, const LayoutRequest& request,
                  std::vector<LaidOutChar>* out) {
  // Any earlier contents are discarded, so the return value counts only this layout.
  out->clear();
  Layout(request, out).Run(text);
  return static_cast<int>(out->size());
}

}  // namespace nivar::text
