#include "grid/grid_look.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <algorithm>
#include <cstdlib>

#include "values/ascii_case.h"

namespace ws {

namespace {

Rgb fromQColor(const QColor& color) {
  return rgb(color.red(), color.green(), color.blue());
}

}  // namespace

QColor toQColor(Rgb nColor) {
  return QColor(static_cast<int>(nColor & 0xFF), static_cast<int>((nColor >> 8) & 0xFF),
                static_cast<int>((nColor >> 16) & 0xFF));
}

Rgb systemColor(int nIndex) {
  const QPalette palette = QApplication::palette();
  switch (nIndex) {
    case 3:  // inactive caption: Qt has no caption roles
      return rgb(191, 205, 219);
    case 5:  // window
      return fromQColor(palette.color(QPalette::Active, QPalette::Base));
    case 8:  // window text
      return fromQColor(palette.color(QPalette::Active, QPalette::Text));
    case 13:  // highlight
    case 29:  // menu highlight
      return fromQColor(palette.color(QPalette::Active, QPalette::Highlight));
    case 14:  // highlight text
      return fromQColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    case 15:  // button face
      return fromQColor(palette.color(QPalette::Active, QPalette::Button));
    case 16:  // button shadow
      return fromQColor(palette.color(QPalette::Active, QPalette::Dark));
    case 18:  // button text
      return fromQColor(palette.color(QPalette::Active, QPalette::ButtonText));
    case 19:  // inactive caption text
      return rgb(0, 0, 0);
    case 20:  // button highlight
      return fromQColor(palette.color(QPalette::Active, QPalette::Light));
    default:
      return rgb(0, 0, 0);
  }
}

QFont toQFont(const GridFont& oFont) {
  // The faces the window layer names are not installed here; DejaVu Sans has
  // close metrics for both and ships with the project's dependencies.
  const std::string face = asciiUpperCase(oFont.cFace);
  QFont font(face == "DEJAVU SANS MONO" ? "DejaVu Sans Mono" : "DejaVu Sans");
  font.setPixelSize(std::max(1, std::abs(oFont.nHeight)));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(oFont.nWeight, 100, 900)));
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

}  // namespace ws
