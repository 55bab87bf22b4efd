/*
 * Makes the tool-bar pictures as transparent images, either from shapes painted in code or from a
 * glyph of the symbol font. builtinImage looks a name up in a table of drawings, while symbolImage
 * chooses by the number's range between fontGlyph and drawnGlyph. The drawings share one 24-unit
 * coordinate system, which drawScaled stretches to the wanted side. A null image means that there
 * is no picture for the request.
 */
#include "browser/toolbar_glyphs.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <functional>
#include <map>

namespace ws {

namespace {

constexpr double kSymbolFontShare = 0.6;
const QColor kArrowColour(30, 90, 170);
const QColor kOutlineColour(60, 60, 60);

QImage blankImage(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Drawings are made on a 24-unit square and scaled to the requested side.
using Drawing = std::function<void(QPainter&)>;

QImage drawScaled(int nSide, const Drawing& draw) {
  QImage image = blankImage(QSize(nSide, nSide));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // After this a drawing can use coordinates 0 to 24 whatever the size: for a side of 48 one unit
  // is two pixels, and pen widths grow alike.
  painter.scale(nSide / 24.0, nSide / 24.0);
  draw(painter);
  return image;
}

void drawArrow(QPainter& painter, bool lUp, bool lWithBar) {
  // The two calls together map y to 24 - y: the tip at 6 lands on 18, and the bar from 2 to 4.5
  // lands on 19.5 to 22, below the arrow.
  if (!lUp) {  // the downward pictures are the upward ones mirrored
    painter.translate(0, 24);
    painter.scale(1, -1);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(kArrowColour);
  painter.drawPolygon(QPolygonF({{12, 6}, {3, 14}, {21, 14}}));
  painter.drawRect(QRectF(9, 14, 6, 7));
  if (lWithBar) painter.drawRect(QRectF(3, 2, 18, 2.5));
}

void drawPrinter(QPainter& painter) {
  painter.setPen(QPen(kOutlineColour, 1.2));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(7, 3, 10, 7));  // paper going in
  painter.setBrush(QColor(150, 150, 160));
  painter.drawRoundedRect(QRectF(3, 9, 18, 8), 1.5, 1.5);  // body
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(7, 14, 10, 7));  // printed sheet
  painter.drawLine(QPointF(9, 17), QPointF(15, 17));
  painter.drawLine(QPointF(9, 19), QPointF(15, 19));
}

void drawSpreadsheet(QPainter& painter) {
  const QColor green(33, 115, 70);
  painter.setPen(QPen(green, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(8, 4, 13, 16));
  for (double y = 8; y < 20; y += 4)
    painter.drawLine(QPointF(8, y), QPointF(21, y));
  painter.drawLine(QPointF(14.5, 4), QPointF(14.5, 20));
  // The green square comes after the sheet and its lines because it covers their left part; the
  // white cross then goes on top of it.
  painter.setBrush(green);
  painter.drawRect(QRectF(3, 7, 10, 10));
  painter.setPen(QPen(Qt::white, 1.8));
  painter.drawLine(QPointF(5.5, 9.5), QPointF(10.5, 14.5));
  painter.drawLine(QPointF(10.5, 9.5), QPointF(5.5, 14.5));
}

void drawPencil(QPainter& painter, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  // Body along the diagonal, a tip at the lower left.
  painter.drawPolygon(QPolygonF({{16, 3}, {21, 8}, {9, 20}, {4, 15}}));
  // The tip shares the edge from (4, 15) to (9, 20) with the body, so the two shapes join without
  // a gap.
  painter.drawPolygon(QPolygonF({{4, 15}, {9, 20}, {2.5, 21.5}}));
}

void drawCheck(QPainter& painter, const QColor& color) {
  QPen pen(color, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(QPolygonF({{4, 13}, {10, 19}, {20, 5}}));
}

QImage fontGlyph(char16_t cChar, QSize buttonSize, const QColor& color) {
  const int nSide = std::min(buttonSize.width(), buttonSize.height());
  QFont font(QStringLiteral("Segoe MDL2 Assets"));
  // A 40 by 30 button gives a font of 18 pixels. The lower bound of 1 is there because Qt refuses
  // a pixel size of zero or less.
  font.setPixelSize(std::max(1, static_cast<int>(nSide * kSymbolFontShare)));
  QImage image = blankImage(buttonSize);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(image.rect(), Qt::AlignCenter, QString(QChar(cChar)));
  return image;
}

QImage drawnGlyph(std::uint32_t nSymbol, QSize buttonSize, const QColor& color) {
  const int nSide = std::min(buttonSize.width(), buttonSize.height());
  QImage glyph;
  if (nSymbol == kSymbolEdit) glyph = drawScaled(nSide, [&](QPainter& p) { drawPencil(p, color); });
  if (nSymbol == kSymbolSelect)
    glyph = drawScaled(nSide, [&](QPainter& p) { drawCheck(p, color); });
  if (glyph.isNull()) return {};
  QImage image = blankImage(buttonSize);
  QPainter painter(&image);
  // Centres the square drawing on the longer side: on a 40 by 32 button the side is 32 and the
  // drawing starts 4 pixels from the left.
  painter.drawImage((buttonSize.width() - nSide) / 2, (buttonSize.height() - nSide) / 2, glyph);
  return image;
}

}  // namespace

bool SEGOEMDL2() {
  // Needs a running QGuiApplication, as the font database does. A font installed later goes
  // unnoticed until the next start.
  static const bool lInstalled =
      QFontDatabase::families().contains(QStringLiteral("Segoe MDL2 Assets"), Qt::CaseInsensitive);
  return lInstalled;
}

QImage builtinImage(std::string_view cName, int nSide) {
  static const std::map<std::string_view, Drawing, std::less<>> drawings = {
      {"top2", [](QPainter& p) { drawArrow(p, true, true); }},
      {"previous2", [](QPainter& p) { drawArrow(p, true, false); }},
      {"next2", [](QPainter& p) { drawArrow(p, false, false); }},
      {"bottom2", [](QPainter& p) { drawArrow(p, false, true); }},
      {"printer", drawPrinter},
      {"Excel", drawSpreadsheet},
  };
  // The lookup is case-sensitive, so "excel" finds nothing.
  const auto it = drawings.find(cName);
  if (it == drawings.end()) return {};
  return drawScaled(nSide, it->second);
}

QImage symbolImage(std::uint32_t nSymbol, QSize buttonSize, QColor color) {
  // Both tests are needed: 0xE109 passes, but 0x1E109 also has 0xE in bits 12 to 15 and is kept
  // out only by the upper limit. 0x1003F has 0 in those bits and goes on to the drawn symbols.
  if (((nSymbol >> 12) & 0xF) == 0xE && nSymbol <= 0xFFFF) {
    return SEGOEMDL2() ? fontGlyph(static_cast<char16_t>(nSymbol), buttonSize, color) : QImage();
  }
  if (nSymbol <= 0x3FFFF) return drawnGlyph(nSymbol, buttonSize, color);
  return {};
}

}  // namespace ws
