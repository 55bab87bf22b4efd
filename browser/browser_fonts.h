#pragma once

#include <QFont>
#include <QSize>

namespace ws {

// Fonts of the data browser window, sized from the screen width so that a
// small screen gets small text and a large one stops growing at a cap.

// Character heights in pixels: the screen width / 100, kept between 8 and the
// font's cap (14 for the window font, 18 for the button font).
int windowFontHeight(int nScreenWidth);
int buttonFontHeight(int nScreenWidth);

// The window font ("TAHOMA") and the button font ("VERDANA", weight 500).
// Where a face is not installed the font system substitutes its nearest one.
QFont browserWindowFont(int nScreenWidth);
QFont browserButtonFont(int nScreenWidth);

// The primary screen's size in pixels (the system metrics 0 and 1).
QSize screenSize();

}  // namespace ws
