#pragma once

#include <string_view>

class QWidget;

namespace ws {

// Stand-in for the system message box and the active-window query. The style
// flags and results keep the values the program was written against.

inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbDefButton2 = 0x100;

inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The window of this thread that is active, or none.
QWidget* activeWindow();

// Shows a message box with the text, caption, icon, buttons and default
// button the style flags ask for, modal to the owner (or to the whole program
// when there is none), and waits until it is closed. Returns the id of the
// button chosen, or 0 when the box ended without one or the flags ask for a
// button set or icon this stand-in does not have.
int messageBoxEx(QWidget* pOwner, std::u16string_view cText, std::u16string_view cCaption,
                 unsigned nStyle);

}  // namespace ws
