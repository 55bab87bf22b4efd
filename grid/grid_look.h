#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QColor;
class QFont;

namespace ws {

// Colours of the grid are Windows RGB values: red in the low byte, then green,
// then blue. toQColor is the one place they become Qt colours.
using Rgb = std::uint32_t;

constexpr Rgb rgb(int nRed, int nGreen, int nBlue) {
  return static_cast<Rgb>(nRed) | (static_cast<Rgb>(nGreen) << 8) | (static_cast<Rgb>(nBlue) << 16);
}

QColor toQColor(Rgb nColor);
// The platform's colour of Windows system colour index n (window, highlight,
// button face, ...): taken from the application palette where Qt has the
// role, otherwise the Windows default for that index.
Rgb systemColor(int nIndex);

// A {text, background} pair given by the grid's colour callables.
struct ColorPair {
  Rgb nText = 0;
  Rgb nBack = 0;
  friend bool operator==(const ColorPair&, const ColorPair&) = default;
};

// Header colours: text, background and the two header line colours.
struct HeaderColors {
  Rgb nText = 0;
  Rgb nBack = 0;
  Rgb nLineDark = 0;
  Rgb nLineLight = 0;
};

// One band of a header gradient: the share of the cell height it covers and
// the colours at its top and bottom.
struct GradBand {
  double nShare = 0;
  Rgb nFrom = 0;
  Rgb nTo = 0;
};
using Gradient = std::vector<GradBand>;

// A font by face and height as the window layer asks for it. A negative
// height is a character height in pixels, a positive one a cell height.
struct GridFont {
  std::string cFace = "TAHOMA";
  int nHeight = -12;
  int nWeight = 400;
  friend bool operator==(const GridFont&, const GridFont&) = default;
};

// The installed face that stands in for a requested one, at the requested
// pixel height and weight.
QFont toQFont(const GridFont& oFont);

}  // namespace ws
