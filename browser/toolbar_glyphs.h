#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <string_view>

namespace ws {

// Pictures of the data browser's tool-bar buttons, all drawn by the program.

// Whether the "Segoe MDL2 Assets" symbol font is installed; looked up once per
// process among the font system's family names.
bool SEGOEMDL2();

// A built-in tool-bar picture by name: "top2", "previous2", "next2",
// "bottom2", "printer" or "Excel"; a null image for any other name.
QImage builtinImage(std::string_view cName, int nSide);

// Symbol numbers of the buttons: glyphs of the symbol font (bits 12 to 15 are
// 0xE), and characters 63 and 252 of a symbol-set font chosen by the upper
// half of the number.
inline constexpr std::uint32_t kSymbolAdd = 0xE109;
inline constexpr std::uint32_t kSymbolDelete = 0xE107;
inline constexpr std::uint32_t kSymbolEdit = 0x1003F;
inline constexpr std::uint32_t kSymbolSelect = 0x100FC;

// The picture of a symbol number for a button of that size, in that colour on
// a transparent ground: the symbol font's glyph at 60 percent of the button's
// smaller side (only when SEGOEMDL2()), or the program's own drawing of the
// Edit pencil and the Select check mark as tall as the smaller side (no font
// of that symbol set is assumed). Null when there is nothing to draw.
QImage symbolImage(std::uint32_t nSymbol, QSize buttonSize, QColor color);

}  // namespace ws
