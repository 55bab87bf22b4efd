#pragma once

#include <Qt>
#include <cstdint>

namespace ws {

// What a key asks of the grid, before anything is applied.
enum class KeyIntent {
  None,    // not the grid's: filters and the character path get it
  Ignore,  // no grid action, nothing else either
  Up,
  Down,
  Left,
  Right,
  LeftMost,
  RightMost,
  Top,
  Bottom,
  PageUp,
  PageDown,
  FontBigger,
  FontSmaller,
  Copy,
  SeekAgain,
  Enter,
  ToWindow,  // Esc and Tab belong to the dialog
};

// The grid's table of keys.
KeyIntent keyIntent(int nKey, Qt::KeyboardModifiers modifiers);

// The character a key gives to the character filter: its text, or for
// Ctrl with a letter the control character (Ctrl+E is 5); 0 for none.
int keyCharacter(int nKey, Qt::KeyboardModifiers modifiers, char32_t cText);

// A flick after a drag of nDragRows rows (positive: the pointer moved down)
// in nMillis milliseconds: v = |d| / (t / 4000), t / 4000 taken as 1 when 0.
// The grid goes on for nRows rows when v is above nMinVelocity; nDirection is
// -1 to go up the data (dragged down), 1 to go down it.
struct FlickPlan {
  int nVelocity = 0;
  int nRows = 0;
  int nDirection = 0;
  bool lFlick() const { return nRows > 0; }
};
FlickPlan flickPlan(int nDragRows, std::int64_t nMillis, int nMinVelocity, int nMaxRowToAdvance);

// The wait after step i (from 1) of a flick of k rows, in milliseconds.
int flickDelay(int nStep, int nRows, int nStopRatio, int nMaxRowToAdvance);

}  // namespace ws
