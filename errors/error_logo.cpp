#include "errors/error_logo.h"

#include <QPainter>

namespace ws {

namespace {
constexpr QRgb kTile = qRgb(0x8B, 0x3A, 0x1A);   // rust
constexpr QRgb kEdge = qRgb(0x5A, 0x22, 0x0C);   // darker rim
constexpr QRgb kMark = qRgb(0xFF, 0xF4, 0xE0);   // warm white
constexpr QRgb kShade = qRgb(0xC8, 0x6A, 0x3A);  // light band
}  // namespace

QImage makeErrorLogo() {
  QImage canvas(kErrorLogoSize, kErrorLogoSize, QImage::Format_RGB32);
  canvas.fill(kEdge);
  {
    QPainter painter(&canvas);
    painter.fillRect(2, 2, 28, 28, QColor(kTile));
    painter.fillRect(2, 2, 28, 6, QColor(kShade));
    // The exclamation mark: a bar and a dot.
    painter.fillRect(14, 9, 4, 12, QColor(kMark));
    painter.fillRect(14, 23, 4, 4, QColor(kMark));
  }
  // Indexed colours with a palette of 256 entries, as the dialog's bitmap is.
  QImage logo = canvas.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  QList<QRgb> aPalette = logo.colorTable();
  aPalette.resize(256, qRgb(0, 0, 0));
  logo.setColorTable(aPalette);
  return logo;
}

}  // namespace ws
