/*
 * Draws a picture from a textual description: a size step followed by drawing steps separated by
 * semicolons. The description is split into steps of words, the first step sizes and clears the
 * `Image` to transparent black, and each later step paints over the earlier ones in order. Shapes
 * write whole BGRA pixels through `Put`, which clips to the image, while `alpha` changes only the
 * alpha byte. Text is delegated to the caller's `TextDrawer`.
 */
#include "picture_gen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <vector>

namespace nivar::picture {

namespace {

using Colour = std::array<uint8_t, 4>;  // blue, green, red, alpha

// Accepts "#RRGGBB" or "#RRGGBBAA"; alpha defaults to 255. For example, "#4060c0" becomes blue
// 0xc0, green 0x60, red 0x40 and alpha 255.
bool ParseColour(const std::string& text, Colour* out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const std::string part = text.substr(i + 1, 2);
    if (part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    v[i / 2] = static_cast<unsigned>(std::stoul(part, nullptr, 16));
  }
  *out = Colour{uint8_t(v[2]), uint8_t(v[1]), uint8_t(v[0]), uint8_t(v[3])};
  return true;
}

// Only digits and minus signs are allowed; text that `stoi` rejects (such as "-" alone) or that
// overflows `int` makes it return false.
bool ParseInt(const std::string& text, int* out) {
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return false;
  try {
    *out = std::stoi(text);
  } catch (...) {
    return false;
  }
  return true;
}

// Pixels outside the image are skipped, so shapes may extend past the edges; the long index keeps
// y * width from overflowing `int`.
void Put(graphics::Image& img, int x, int y, const Colour& c) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
  std::copy(c.begin(), c.end(), img.bgra.begin() + (long(y) * img.width + x) * 4);
}

// Linear blend per channel: num 0 gives `a`, num equal to den gives `b`, and a=0, b=255, num=1,
// den=2 gives 127.
Colour Mix(const Colour& a, const Colour& b, int num, int den) {
  Colour out;
  for (int i = 0; i < 4; ++i)
    out[size_t(i)] = uint8_t((a[size_t(i)] * (den - num) + b[size_t(i)] * num) / den);
  return out;
}

}  // namespace

bool GeneratePicture(std::string_view description, graphics::Image* image, std::string* error,
                     const TextDrawer& drawText) {
  // A word ending in ';' closes the current step, so "fill #000;" and "fill #000 ;" split the same
  // way; empty steps left by repeated semicolons are removed.
  std::vector<std::vector<std::string>> steps(1);
  std::istringstream words{std::string(description)};
  for (std::string w; words >> w;) {
    const bool ends = !w.empty() && w.back() == ';';
    if (ends) w.pop_back();
    if (!w.empty()) steps.back().push_back(w);
    if (ends) steps.emplace_back();
  }
  steps.erase(std::remove_if(steps.begin(), steps.end(), [](auto& s) { return s.empty(); }),
              steps.end());
  // The first step must be a single word such as "640x480", with each side between 1 and 8192.
  if (steps.empty() || steps[0].size() != 1) {
    *error = "the description must start with the size, e.g. 640x480";
    return false;
  }
  const std::string& size = steps[0][0];
  const size_t x = size.find('x');
  int w = 0, h = 0;
  if (x == std::string::npos || !ParseInt(size.substr(0, x), &w) ||
      !ParseInt(size.substr(x + 1), &h) || w < 1 || h < 1 || w > 8192 || h > 8192) {
    *error = "bad size '" + size + "'";
    return false;
  }
  graphics::Image& img = *image;
  img.width = w;
  img.height = h;
  // Starts fully transparent black, so any area no step touches keeps alpha 0.
  img.bgra.assign(size_t(w) * size_t(h) * 4, 0);
  for (size_t s = 1; s < steps.size(); ++s) {
    const std::vector<std::string>& a = steps[s];
    const std::string& op = a[0];
    // Error text names the step by its position, counting the size step as 0.
    auto bad = [&] {
      *error = "bad step " + std::to_string(s) + ": '" + op + "'";
      return false;
    };
    if (op == "text") {
      int tx = 0, ty = 0, points = 0;
      Colour colour;
      // Needs at least position, size, colour and one word. The colour must be opaque, because
      // only its RGB, packed as 0xRRGGBB, reaches the drawer.
      if (a.size() < 6 || !ParseInt(a[1], &tx) || !ParseInt(a[2], &ty) ||
          !ParseInt(a[3], &points) || points < 1 || !ParseColour(a[4], &colour) || colour[3] != 255)
        return bad();
      std::string label = a[5];
      // The label's words are joined again with single spaces, so runs of spaces inside the
      // description are lost.
      for (size_t i = 6; i < a.size(); ++i) label += " " + a[i];
      const uint32_t rgb = uint32_t{colour[2]} << 16 | uint32_t{colour[1]} << 8 | colour[0];
      if (!drawText) {
        *error = "step " + std::to_string(s) + ": text needs a font, which this program lacks";
        return false;
      }
      if (!drawText(img, tx, ty, points, rgb, label)) return bad();
      continue;
    }
    std::vector<int> n;
    std::vector<Colour> c;
    // Operands are sorted into colours and numbers whatever their order, so "rect #fff 0 0 10 10"
    // works like "rect 0 0 10 10 #fff"; a word that is neither fails the step.
    for (size_t i = 1; i < a.size(); ++i) {
      Colour colour;
      int v = 0;
      if (ParseColour(a[i], &colour))
        c.push_back(colour);
      else if (ParseInt(a[i], &v))
        n.push_back(v);
      else
        return bad();
    }
    if (op == "fill" && n.empty() && c.size() == 1) {
      for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx) Put(img, xx, y, c[0]);
    } else if ((op == "vgrad" || op == "hgrad") && n.empty() && c.size() == 2) {
      const bool vertical = op == "vgrad";
      // The divisor is the last row or column index, so the far edge gets exactly the second
      // colour; for a 1-pixel side it is clamped to 1.
      const int den = std::max(1, (vertical ? h : w) - 1);
      for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx) Put(img, xx, y, Mix(c[0], c[1], vertical ? y : xx, den));
    } else if (op == "rect" && n.size() == 4 && c.size() == 1) {
      // X Y W H; a zero or negative W or H draws nothing, and the parts off the image are clipped
      // by `Put`.
      for (int y = n[1]; y < n[1] + n[3]; ++y)
        for (int xx = n[0]; xx < n[0] + n[2]; ++xx) Put(img, xx, y, c[0]);
    } else if (op == "alpha" && n.size() == 5 && c.empty() && n[4] >= 0 && n[4] <= 255) {
      // A picture that is its own mask: the look is drawn first, the codes stamped after.
      for (int y = std::max(0, n[1]); y < std::min(h, n[1] + n[3]); ++y)
        for (int xx = std::max(0, n[0]); xx < std::min(w, n[0] + n[2]); ++xx)
          img.bgra[(size_t(y) * size_t(w) + size_t(xx)) * 4 + 3] = uint8_t(n[4]);
    } else if (op == "circle" && n.size() == 3 && c.size() == 1) {
      // Tests every pixel of the bounding square against the squared radius, computed in long; a
      // negative radius leaves the loops empty.
      const long r2 = long(n[2]) * n[2];
      for (int y = n[1] - n[2]; y <= n[1] + n[2]; ++y)
        for (int xx = n[0] - n[2]; xx <= n[0] + n[2]; ++xx) {
          const long dx = xx - n[0], dy = y - n[1];
          if (dx * dx + dy * dy <= r2) Put(img, xx, y, c[0]);
        }
    } else if (op == "checker" && n.size() == 1 && n[0] > 0 && c.size() == 2) {
      // SIZE must be positive, so the division cannot be by zero; cells alternate between the two
      // colours by the parity of cell column plus cell row.
      for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx) Put(img, xx, y, c[size_t((xx / n[0] + y / n[0]) % 2)]);
    } else {
      return bad();
    }
  }
  return true;
}

}  // namespace nivar::picture
