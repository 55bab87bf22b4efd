#pragma once

#include <QImage>

namespace ws {

inline constexpr int kErrorLogoSize = 32;

// The error dialog's logo: a 32 by 32 picture of 256 colours (8-bit indexed),
// drawn in code so the program carries no image file. The handler makes it
// before the dialog opens and releases it after the dialog has closed.
QImage makeErrorLogo();

}  // namespace ws
