/*
 * Turns a screen width given by the caller into pixel heights and builds the two browser fonts
 * from them; screenSize supplies the primary screen's width.
 */
#include "browser/browser_fonts.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace ws {

namespace {

constexpr int kMinFontHeight = 8;
constexpr int kWindowFontCap = 14;
constexpr int kButtonFontCap = 18;
constexpr int kButtonFontWeight = 500;

int heightFromScreen(int nScreenWidth, int nCap) {
  // The division drops the remainder: 1366 gives 13, 1920 gives 19 and is cut to 14 or 18, and 640
  // gives 6 and is raised to 8.
  return std::min(nCap, std::max(kMinFontHeight, nScreenWidth / 100));
}

}  // namespace

int windowFontHeight(int nScreenWidth) {
  return heightFromScreen(nScreenWidth, kWindowFontCap);
}

int buttonFontHeight(int nScreenWidth) {
  return heightFromScreen(nScreenWidth, kButtonFontCap);
}

QFont browserWindowFont(int nScreenWidth) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(windowFontHeight(nScreenWidth));
  return font;
}

QFont browserButtonFont(int nScreenWidth) {
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(buttonFontHeight(nScreenWidth));
  font.setWeight(static_cast<QFont::Weight>(kButtonFontWeight));
  return font;
}

QSize screenSize() {
  const QScreen* pScreen = QGuiApplication::primaryScreen();
  // primaryScreen is null when there is no screen.
  return pScreen ? pScreen->geometry().size() : QSize(800, 600);
}

}  // namespace ws
