/*
 * Turns mouse events on the grid into selection, resizing, column moves, sorting and scrolling. A
 * left press picks a mode and records where the drag began, move() updates that state, and
 * release() clears the mode and applies the result. The drag fields are shared between the modes,
 * so their meaning depends on eMode, and paintOverlay() reads them too. A flick runs outside the
 * modes: release() starts it, flickStep() re-arms the widget's timer after a step, and the next
 * press stops it.
 */
#include "grid/grid_mouse.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "grid/grid_frame.h"
#include "grid/grid_geometry.h"
#include "grid/grid_input.h"
#include "grid/grid_painter.h"
#include "grid/grid_widget.h"
#include "ui/display_text.h"

namespace ws {

namespace {

constexpr int kResizeGap = 10;  // the column bar stays this far from both edges
constexpr int kRowGap = 20;     // the row bar stays this far from the row top and the bottom
constexpr int kMinColumnWidth = 10;
constexpr int kMinRowHeight = 20;
constexpr int kNoChange = 2;  // a release this close to the old edge changes nothing

// Counts the entries from the one in the top row to the end of the data, held to the rows that
// fit. With KeyNo() 98 in row 3 the top entry is 96, so with nLen 100 five rows are in use, even
// where twenty would fit.
int rowsShown(TXBrowse& oBrw, const GridGeometry& geo) {
  if (!oBrw.hasRows()) return 0;
  const TXBrowse::Position nTop = oBrw.KeyNo() - (oBrw.nRowSel - 1);
  return static_cast<int>(std::clamp<TXBrowse::Position>(oBrw.nLen - nTop + 1, 0, geo.rowCount()));
}

}  // namespace

TXBrowse& GridMouse::browse() const {
  return oWidget.browse();
}

void GridMouse::press(const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  (void)buttons;
  TXBrowse& oBrw = browse();
  oWidget.stopFlick();  // a click ends a running flick
  if (!oBrw.lAdjusted) return;
  const GridGeometry geo(oBrw);
  eMode = Mode::None;
  if (button == Qt::RightButton) {
    if (geo.inHeader(pos.y()) && geo.columnAt(pos.x()) && oBrw.lAllowColHiding) {
      oBrw.SetColumns(oWidget.viewport()->mapToGlobal(QPoint(pos.x(), geo.headerHeight())));
    } else if (const int nRow = geo.rowAt(pos.y()); nRow && nRow <= rowsShown(oBrw, geo)) {
      oBrw.selectCell(nRow, geo.columnAt(pos.x()));
    }
    return;
  }
  if (button != Qt::LeftButton) return;
  // Sizing is tried before header and cell handling, so a press on an edge neither sorts nor
  // selects. move() picks its cursor in the same order, column first.
  if (startColumnSize(pos) || startRowSize(pos)) return;
  if (geo.inHeader(pos.y())) {
    const int nVisualCol = geo.columnAt(pos.x());
    if (!nVisualCol) return;
    // Nothing is decided yet: finishHeader() sorts or moves the column depending on whether the
    // pointer has left this header by then.
    eMode = Mode::Header;
    nDragPos = nVisualCol;
    lHeaderAway = false;
    ptPointer = pos;
    oWidget.viewport()->update(geo.headerRect());
    return;
  }
  const int nRow = geo.rowAt(pos.y());
  // A press below the last entry drops the search text and takes the focus, but leaves the
  // selection as it was.
  if (!nRow || nRow > rowsShown(oBrw, geo)) {
    oBrw.cSeek.clear();
    oBrw.view()->focusGrid();
    return;
  }
  oBrw.selectCell(nRow, geo.columnAt(pos.x()));
  if (oBrw.lKineticBrw) {
    eMode = Mode::DragScroll;
    nAnchorY = pos.y();
    nDragRows = 0;
    nDirection = 0;
    nDragStart = oWidget.now();
    oWidget.viewport()->setCursor(Qt::OpenHandCursor);
  }
}

// Returns false before touching any drag state, so press() can go on to try the other cases. In
// the header an edge can be gripped with any divider style, in the rows only when the style is not
// 0.
bool GridMouse::startColumnSize(const QPoint& pos) {
  TXBrowse& oBrw = browse();
  const GridGeometry geo(oBrw);
  if (!geo.inHeader(pos.y()) && oBrw.nColDividerStyle == 0) return false;
  const int nVisualCol = geo.columnEdgeAt(pos.x());
  const ColumnSpan* span = geo.spanAtVisual(nVisualCol);
  if (!span || !span->oCol->lAllowSizing) return false;
  eMode = Mode::ColumnSize;
  nDragPos = nVisualCol;
  nDragBase = span->nLeft;
  nDragOld = span->right();
  nBar = nDragOld;
  oWidget.viewport()->setCursor(Qt::SizeHorCursor);
  oWidget.viewport()->update();
  return true;
}

bool GridMouse::startRowSize(const QPoint& pos) {
  TXBrowse& oBrw = browse();
  const GridGeometry geo(oBrw);
  if (!oBrw.lAllowRowSizing) return false;
  const int nRow = geo.rowLineAt(pos.y(), rowsShown(oBrw, geo));
  if (!nRow) return false;
  eMode = Mode::RowSize;
  nDragPos = nRow;
  nDragBase = geo.rowTop(nRow);
  // The last pixel line of the row, where its divider is painted: a top of 60 and a height of 20
  // give 79.
  nDragOld = nDragBase + geo.rowHeight() - 1;
  nBar = nDragOld;
  oWidget.viewport()->setCursor(Qt::SizeVerCursor);
  oWidget.viewport()->update();
  return true;
}

void GridMouse::move(const QPoint& pos) {
  TXBrowse& oBrw = browse();
  const GridGeometry geo(oBrw);
  switch (eMode) {
    case Mode::ColumnSize:
      // Outside these limits the bar stays at its last accepted place instead of following the
      // pointer.
      if (pos.x() > nDragBase + kResizeGap && pos.x() < geo.clientWidth() - kResizeGap)
        nBar = pos.x();
      oWidget.viewport()->update();
      break;
    case Mode::RowSize:
      if (pos.y() > nDragBase + kRowGap && pos.y() < geo.clientHeight() - kRowGap) nBar = pos.y();
      oWidget.viewport()->update();
      break;
    case Mode::Header: {
      const ColumnSpan* span = geo.spanAtVisual(nDragPos);
      // Once set, this stays set for the rest of the drag: coming back to the same header and
      // releasing there neither sorts nor moves.
      lHeaderAway = lHeaderAway || !span || pos.x() < span->nLeft || pos.x() >= span->right() ||
                    !geo.inHeader(pos.y());
      ptPointer = pos;
      oWidget.viewport()->update();
      break;
    }
    case Mode::DragScroll:
      dragRows(pos);
      break;
    case Mode::None: {
      // Show where a press would size a column or the rows, in the order
      // press() tries them.
      const bool lEdge =
          (geo.inHeader(pos.y()) || oBrw.nColDividerStyle > 0) && geo.columnEdgeAt(pos.x());
      const bool lRowLine =
          !lEdge && oBrw.lAllowRowSizing && geo.rowLineAt(pos.y(), rowsShown(oBrw, geo));
      oWidget.viewport()->setCursor(lEdge      ? Qt::SizeHorCursor
                                    : lRowLine ? Qt::SizeVerCursor
                                               : Qt::ArrowCursor);
      break;
    }
  }
}

void GridMouse::dragRows(const QPoint& pos) {
  TXBrowse& oBrw = browse();
  const GridGeometry geo(oBrw);
  // Division truncates towards zero, so less than a full row of movement gives no step in either
  // direction. With rows of 20, an anchor at 100 and the pointer at 147, two steps are taken and
  // the anchor moves to 140; the 7 pixels left over count towards the next step.
  const int nSteps = (pos.y() - nAnchorY) / geo.rowHeight();
  if (nSteps != 0) {
    const int nTurn = nSteps > 0 ? 1 : -1;
    // nDirection is 0 until the first step, so that step does not restart the clock. After a turn,
    // the flick is measured from the new direction alone.
    if (nDirection != 0 && nTurn != nDirection) {
      nDragRows = 0;  // a change of direction starts the count again
      nDragStart = oWidget.now();
    }
    nDirection = nTurn;
    // The rows follow the pointer: moving it down shows earlier entries.
    oBrw.scrollRows(-nSteps);
    nDragRows += nSteps;
    nAnchorY += nSteps * geo.rowHeight();
  }
  const int nVisualCol = geo.columnAt(pos.x());
  if (nVisualCol && nVisualCol != oBrw.nColSel) oBrw.selectCell(oBrw.nRowSel, nVisualCol);
}

void GridMouse::release(const QPoint& pos) {
  TXBrowse& oBrw = browse();
  const Mode eEnded = eMode;
  // Cleared before the result is applied, so a repaint from here on no longer draws the bar or the
  // floating header.
  eMode = Mode::None;
  oWidget.viewport()->setCursor(Qt::ArrowCursor);
  switch (eEnded) {
    case Mode::ColumnSize:
      // Measured against the old edge: a release 2 pixels away keeps the width, 3 pixels away sets
      // a new one.
      if (std::abs(pos.x() - nDragOld) > kNoChange) {
        TXBrwColumn* oCol = oBrw.colAtVisual(nDragPos);
        oBrw.setColumnWidth(*oCol, std::max(kMinColumnWidth, pos.x() - nDragBase));
      }
      oBrw.Refresh();
      break;
    case Mode::RowSize:
      if (std::abs(pos.y() - nDragOld) > kNoChange) {
        const int nMax = GridGeometry(oBrw).clientHeight() - nDragBase - kRowGap;
        // The minimum is applied last and wins if the space left is smaller. In a client area 400
        // high with the row top at 60, the height is limited to 320.
        oBrw.nRowHeight = std::max(kMinRowHeight, std::min(pos.y() - nDragBase, nMax));
        // A new height changes how many rows fit, so the current entry is placed again, at the row
        // it had.
        oBrw.goToPosition(oBrw.nArrayAt, oBrw.nRowSel);
      }
      oBrw.Refresh();
      break;
    case Mode::Header:
      finishHeader(pos);
      break;
    case Mode::DragScroll:
      if (nDragRows != 0) startFlick(nDragRows, oWidget.now() - nDragStart);
      break;
    case Mode::None:
      break;
  }
}

void GridMouse::finishHeader(const QPoint& pos) {
  TXBrowse& oBrw = browse();
  const GridGeometry geo(oBrw);
  // The target comes from x alone, so a header dropped over the rows below still moves its column.
  const int nTarget = geo.columnAt(pos.x());
  if (lHeaderAway) {
    if (oBrw.lAllowColSwapping && nTarget && nTarget != nDragPos)
      oBrw.moveColumn(nDragPos, nTarget);
  } else if (nTarget == nDragPos) {
    TXBrwColumn* oCol = oBrw.colAtVisual(nDragPos);
    if (oCol && oCol->SetOrder()) oBrw.goToPosition(oBrw.nArrayAt);
  }
  oBrw.Refresh();
}

void GridMouse::doubleClick(const QPoint& pos) {
  TXBrowse& oBrw = browse();
  const GridGeometry geo(oBrw);
  const int nRow = geo.rowAt(pos.y());
  const int nVisualCol = geo.columnAt(pos.x());
  if (!oBrw.hasRows() || !nRow || nRow > rowsShown(oBrw, geo) || !nVisualCol) return;
  // The value below is read through selectedCol(), so the clicked cell has to be selected first.
  if (nRow != oBrw.nRowSel || nVisualCol != oBrw.nColSel) oBrw.selectCell(nRow, nVisualCol);
  TXBrwColumn* oCol = oBrw.selectedCol();
  const Value uValue = oCol->Value();
  // Arrays, maps and objects do not reach bLDblClick, even when no bDrillDown is set.
  if (uValue.isArray() || uValue.isMap() || uValue.isObject()) {
    if (oBrw.bDrillDown) oBrw.bDrillDown(uValue, oCol->cHeader);
  } else if (oBrw.bLDblClick) {
    oBrw.bLDblClick(nRow, nVisualCol, 0);
  }
}

void GridMouse::startFlick(int nRows, std::int64_t nMillis) {
  TXBrowse& oBrw = browse();
  const FlickPlan plan = flickPlan(nRows, nMillis, oBrw.nMinVelocity, oBrw.nMaxRowToAdvance);
  if (!plan.lFlick()) return;
  // Going up the data the current row starts at the top, going down at the bottom.
  const int nRow = plan.nDirection < 0 ? 1 : std::max(1, oBrw.RowCount());
  // Starting from the outer row in the direction of travel lets the steps scroll at once instead
  // of first walking the selection across the view.
  oBrw.goToPosition(oBrw.nArrayAt, nRow);
  nFlickStep = 0;
  nFlickRows = plan.nRows;
  nFlickDirection = plan.nDirection;
  oWidget.startFlickTimer(0);
}

void GridMouse::flickStep() {
  TXBrowse& oBrw = browse();
  const TXBrowse::Position nBefore = oBrw.nArrayAt;
  nFlickDirection < 0 ? oBrw.GoUp() : oBrw.GoDown();
  ++nFlickStep;
  // The flick ends when a step no longer changes the position, as at either end of the data, or
  // when the planned rows are done. With nFlickRows 3, the first two steps re-arm the timer and
  // the third does not.
  if (oBrw.nArrayAt == nBefore || nFlickStep >= nFlickRows) return;
  oWidget.startFlickTimer(
      flickDelay(nFlickStep, nFlickRows, oBrw.nStopRatio, oBrw.nMaxRowToAdvance));
}

void GridMouse::paintOverlay(QPainter& painter) const {
  const GridGeometry geo(browse());
  painter.save();
  // Combining white with the pixels below by exclusive or inverts them, so the bar shows on any
  // background. The mode is restored before the header copy, which must be drawn normally.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  if (eMode == Mode::ColumnSize) {
    const int nBarWidth = browse().nColDividerStyle >= 5 ? 5 : 3;
    painter.fillRect(QRect(nBar - nBarWidth / 2, 0, nBarWidth, geo.clientHeight()), Qt::white);
  } else if (eMode == Mode::RowSize) {
    painter.fillRect(QRect(0, nBar - 1, geo.clientWidth(), 3), Qt::white);
  }
  painter.restore();
  if (eMode == Mode::Header && lHeaderAway) {
    const ColumnSpan* span = geo.spanAtVisual(nDragPos);
    if (!span) return;
    // A floating copy of the dragged header follows the pointer, opaque and
    // in the header's own colours so that its text reads as in the header.
    const HeaderColors colors = browse().bClrHeader();
    const QRect copy(ptPointer.x() - span->nWidth / 2, 0, span->nWidth, geo.headerHeight());
    painter.fillRect(copy, toQColor(colors.nBack));
    painter.setBrush(Qt::NoBrush);  // the grid's painter left its arrow's black brush
    painter.setPen(toQColor(colors.nLineDark));
    // With a one-pixel pen drawRect() covers one pixel more than the rectangle's width and height,
    // hence the reduction.
    painter.drawRect(copy.adjusted(0, 0, -1, -1));
    painter.setPen(toQColor(colors.nText));
    painter.drawText(copy, Qt::AlignCenter, qtDisplayText(span->oCol->cHeader));
  }
}

}  // namespace ws
