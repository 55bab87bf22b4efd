#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace ws {

// What a movement or a change of the model asks the window to redraw.
enum class Redraw {
  Nothing,
  All,         // everything, header included
  ScrollUp,    // rows moved up by one; only the new bottom row is drawn
  ScrollDown,  // rows moved down by one; only the new top row is drawn
};

// The window side of a grid, as the model sees it: its frame, its owner, and
// where to send redraw requests. The grid works without one (no window yet).
class GridView {
 public:
  virtual ~GridView() = default;
  // Outer size less client size: frame and scroll bars.
  virtual QSize frameAllowance() const = 0;
  // The same with the horizontal scroll bar shown (or hidden), whatever it
  // is now: a fitted size must leave room for a bar that the fit brings.
  virtual QSize frameAllowance(bool lHorizontalBar) const = 0;
  virtual QSize ownerClientSize() const = 0;
  virtual void placeGrid(int nTop, int nLeft, int nWidth, int nHeight) = 0;
  virtual void redraw(Redraw eWhat) = 0;
  // Redraws screen row nRow (from 1), marked when it is the current row.
  virtual void redrawRow(int nRow) = 0;
  virtual void scrollRangesChanged() = 0;
  virtual bool gridHasFocus() const = 0;
  virtual void focusGrid() = 0;
  // Opens the show/hide menu of the columns at a screen point.
  virtual void openColumnMenu(const QPoint& global) = 0;
  virtual QWidget* gridWidget() = 0;
};

}  // namespace ws
