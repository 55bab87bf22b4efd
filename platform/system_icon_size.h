#pragma once

namespace ws {

struct IconSize {
  int nWidth = 0;
  int nHeight = 0;
};

// Reads the system's large-icon size (the style's metric once the application
// object exists, the 32 by 32 pixels of a standard display before) and keeps it.
void recordSystemIconSize();
// The size recorded at start-up; zeros before.
IconSize systemIconSize();

}  // namespace ws
