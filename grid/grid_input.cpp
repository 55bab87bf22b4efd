/*
 * Translates keys and drags into grid actions from the arguments alone, without reading or
 * changing a grid. keyIntent names the action for a key, and keyCharacter gives the character for
 * filtering. flickPlan decides whether a drag rolls on and how far, and flickDelay spaces the
 * steps of that roll.
 */
#include "grid/grid_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ws {

KeyIntent keyIntent(int nKey, Qt::KeyboardModifiers modifiers) {
  const bool lCtrl = modifiers & Qt::ControlModifier;
  const bool lShift = modifiers & Qt::ShiftModifier;
  switch (nKey) {
    case Qt::Key_Up:
      return lCtrl ? KeyIntent::None : KeyIntent::Up;
    case Qt::Key_Down:
      return lCtrl ? KeyIntent::None : KeyIntent::Down;
    case Qt::Key_Left:
      // Shift is tested first, so Ctrl+Shift+Left is ignored too.
      return lShift ? KeyIntent::Ignore : lCtrl ? KeyIntent::LeftMost : KeyIntent::Left;
    case Qt::Key_Right:
      return lShift ? KeyIntent::Ignore : lCtrl ? KeyIntent::RightMost : KeyIntent::Right;
    case Qt::Key_Home:
      return KeyIntent::Top;
    case Qt::Key_End:
      return KeyIntent::Bottom;
    case Qt::Key_PageUp:
      return lCtrl ? KeyIntent::Top : KeyIntent::PageUp;
    case Qt::Key_PageDown:
      return lCtrl ? KeyIntent::Bottom : KeyIntent::PageDown;
    case Qt::Key_Plus:
      // Only the keypad key with Ctrl changes the font.
      return lCtrl && (modifiers & Qt::KeypadModifier) ? KeyIntent::FontBigger : KeyIntent::None;
    case Qt::Key_Minus:
      return lCtrl && (modifiers & Qt::KeypadModifier) ? KeyIntent::FontSmaller : KeyIntent::None;
    case Qt::Key_C:
      return lCtrl ? KeyIntent::Copy : KeyIntent::None;
    case Qt::Key_F3:
      return KeyIntent::SeekAgain;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return KeyIntent::Enter;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return KeyIntent::ToWindow;
    case Qt::Key_F1:
      return KeyIntent::Ignore;
    default:
      return KeyIntent::None;
  }
}

int keyCharacter(int nKey, Qt::KeyboardModifiers modifiers, char32_t cText) {
  if ((modifiers & Qt::ControlModifier) && nKey >= Qt::Key_A && nKey <= Qt::Key_Z)
    return nKey - Qt::Key_A + 1;
  if (nKey == Qt::Key_Backspace) return 8;
  return cText >= 32 && cText != 127 ? static_cast<int>(cText) : 0;
}

FlickPlan flickPlan(int nDragRows, std::int64_t nMillis, int nMinVelocity, int nMaxRowToAdvance) {
  FlickPlan plan;
  double nSpan = static_cast<double>(nMillis) / 4000.0;
  // Avoids dividing by zero for a drag that took no measurable time.
  if (nSpan == 0) nSpan = 1;
  plan.nVelocity = static_cast<int>(std::abs(nDragRows) / nSpan);
  if (plan.nVelocity <= nMinVelocity || nDragRows == 0) return plan;
  // 10 rows in 500 ms give a span of 0.125, a velocity of 80 and 10 rows, before the cap. A
  // velocity under 8 truncates to 0 rows, which lFlick reports as no flick.
  plan.nRows = std::min(nMaxRowToAdvance, static_cast<int>(plan.nVelocity * 0.125));
  plan.nDirection = nDragRows > 0 ? -1 : 1;
  return plan;
}

int flickDelay(int nStep, int nRows, int nStopRatio, int nMaxRowToAdvance) {
  if (nRows <= 0) return 0;
  // The wait grows with the step, so the roll slows down: with 10 rows, ratio 5 and maximum 20,
  // step 1 waits 10 ms and step 10 waits 100. Dividing last keeps the integer result from losing
  // more than one fraction.
  return std::min(120, nStep * nStopRatio * nMaxRowToAdvance / nRows);
}

}  // namespace ws
