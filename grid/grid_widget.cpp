/*
 * Joins the grid model to Qt in both directions. Keys, mouse, wheel and scroll bar actions become
 * calls on the model's movement methods, and the model answers through the GridView overrides,
 * which repaint the viewport and bring the scroll bars in line. The bars are thus both input and
 * output, and lSyncing keeps the two apart. Painting takes a frame built from the model's state
 * and the mouse state. Layout waits for the first show: until lAdjusted is set, a paint fills the
 * background and a resize just records the geometry.
 */
#include "grid/grid_widget.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWidgetAction>
#include <algorithm>

#include "grid/grid_frame.h"
#include "grid/grid_input.h"
#include "grid/grid_painter.h"
#include "platform/event_guard.h"
#include "ui/display_text.h"
#include "values/bounded_text.h"
#include "values/text_encoding.h"

namespace ws {

namespace {

// Milliseconds since the first call, which starts the timer; only the difference between two
// readings means anything.
qint64 monotonicMillis() {
  static QElapsedTimer timer;
  if (!timer.isValid()) timer.start();
  return timer.elapsed();
}

}  // namespace

// Members are built in the order the class declares them: the model exists when oMouse receives
// this widget, but the flick timer and the clock do not yet, so the GridMouse constructor must not
// use them.
GridWidget::GridWidget(QWidget* parent)
    : QAbstractScrollArea(parent),
      pBrowse(std::make_unique<TXBrowse>()),
      oMouse(*this),
      fnClock(monotonicMillis) {
  TXBrowse& oBrw = *pBrowse;
  oBrw.setView(this);
  oBrw.oWnd = parent;
  setFocusPolicy(Qt::StrongFocus);
  // Always shown, so the client width does not change with the number of rows. Only the horizontal
  // bar comes and goes, which is what frameAllowance(bool) corrects for.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Without tracking, Qt sends move events only while a button is held.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to cover every pixel it is asked for,
  // even before the first layout.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  if (parent) {
    resize(parent->contentsRect().size());
    // Resizes of the parent arrive in eventFilter, which calls followOwner.
    parent->installEventFilter(this);
  }
  oBrw.nWidth = width();
  oBrw.nHeight = height();
  // One start gives one flickStep; a flick goes on only while startFlickTimer is called again.
  oFlickTimer.setSingleShot(true);
  connect(&oFlickTimer, &QTimer::timeout, this,
          [this] { guardEvent([this] { oMouse.flickStep(); }); });
  // Qt emits actionTriggered when sliderPosition already has its new number but value does not, so
  // the slots read sliderPosition.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int nAction) { guardEvent([&] { verticalAction(nAction); }); });
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int nAction) { guardEvent([&] { horizontalAction(nAction); }); });
  connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this, [this] {
    // Without thumb tracking the position is taken when the thumb is let go.
    guardEvent([this] {
      if (!pBrowse->lVThumbTrack) pBrowse->goToPosition(verticalScrollBar()->sliderPosition());
    });
  });
  verticalScrollBar()->installEventFilter(this);
  horizontalScrollBar()->installEventFilter(this);
}

GridWidget::~GridWidget() {
  oFlickTimer.stop();
  // pBrowse is declared first and so destroyed last of the members. Without a view, nothing it
  // does while going down can call into a widget that is partly gone.
  pBrowse->setView(nullptr);
}

void GridWidget::setBorder(bool lBorder) {
  setFrameShape(lBorder ? QFrame::StyledPanel : QFrame::NoFrame);
}

QSize GridWidget::frameAllowance() const {
  return size() - viewport()->size();
}

QSize GridWidget::frameAllowance(bool lHorizontalBar) const {
  const QScrollBar* bar = horizontalScrollBar();
  const int nBar = bar->sizeHint().height();
  QSize allowance = frameAllowance();
  // isVisibleTo, unlike isVisible, also gives an answer while the grid itself is not on screen
  // yet. With a 17 pixel bar now shown and an allowance of 19, asking for no bar gives 2, and
  // asking for one takes 17 off and adds it again.
  if (bar->isVisibleTo(this)) allowance.rheight() -= nBar;
  if (lHorizontalBar) allowance.rheight() += nBar;
  return allowance;
}

QSize GridWidget::ownerClientSize() const {
  // A grid without a parent is measured against itself.
  return parentWidget() ? parentWidget()->contentsRect().size() : size();
}

void GridWidget::placeGrid(int nTop, int nLeft, int nWidth, int nHeight) {
  setGeometry(nLeft, nTop, nWidth, nHeight);
}

void GridWidget::redraw(Redraw eWhat) {
  const GridGeometry geo(*pBrowse);
  switch (eWhat) {
    case Redraw::ScrollUp:
    case Redraw::ScrollDown: {
      // Move the rows' pixels by one row; Qt asks to paint only the row
      // that the move uncovers.
      const int nRows = geo.rowCount();
      // The band leaves out the header and whatever lies below the last row, so those stay put.
      // With a 30 pixel header and 10 rows of 20, it covers y 30 to 229; ScrollUp shifts it by -20
      // and uncovers 210 to 229.
      const QRect band(0, geo.headerHeight(), geo.clientWidth(), nRows * geo.rowHeight());
      viewport()->scroll(0, eWhat == Redraw::ScrollUp ? -geo.rowHeight() : geo.rowHeight(), band);
      break;
    }
    case Redraw::All:
      viewport()->update();
      break;
    case Redraw::Nothing:
      break;
  }
  // The bars follow even when no pixel changes, as the current entry may have moved.
  syncScrollBars();
}

void GridWidget::redrawRow(int nRow) {
  const GridGeometry geo(*pBrowse);
  // A row number off the screen is ignored, so callers need not check it.
  if (nRow >= 1 && nRow <= geo.rowCount()) viewport()->update(geo.rowRect(nRow));
  syncScrollBars();
}

void GridWidget::scrollRangesChanged() {
  syncScrollBars();
}

bool GridWidget::gridHasFocus() const {
  return hasFocus();
}

void GridWidget::focusGrid() {
  setFocus(Qt::MouseFocusReason);
}

void GridWidget::syncScrollBars() {
  TXBrowse& oBrw = *pBrowse;
  lSyncing = true;
  QScrollBar* vertical = verticalScrollBar();
  // Vertical slider values are entry numbers from 1; an empty grid gets the range 0 to 0.
  // Positions are 64-bit while Qt's sliders hold an int, hence the cap on the upper end.
  vertical->setRange(oBrw.nLen > 0 ? 1 : 0,
                     static_cast<int>(std::min<TXBrowse::Position>(oBrw.nLen, INT32_MAX)));
  // A window too low for one whole row would give a page step of 0.
  vertical->setPageStep(std::max(1, oBrw.RowCount()));
  vertical->setSliderPosition(oBrw.hasRows() ? static_cast<int>(oBrw.nArrayAt) : 0);
  QScrollBar* horizontal = horizontalScrollBar();
  // The slider counts visual columns, not pixels. Columns that would all fit still need the bar
  // while nColOffset is above 1, or those scrolled off to the left could not be reached with it.
  // The range 0 to 0 is what makes Qt hide the bar.
  const bool lAllFit = oBrw.totalColumnWidth() <= oBrw.clientWidth() && oBrw.nColOffset <= 1;
  horizontal->setRange(lAllFit ? 0 : 1, lAllFit ? 0 : oBrw.displayCount());
  horizontal->setSliderPosition(oBrw.nColSel);
  lSyncing = false;
}

void GridWidget::scrollContentsBy(int, int) {
  // The grid draws from its own position; slider moves arrive as actions.
}

void GridWidget::verticalAction(int nAction) {
  // Setting the slider from the model triggers a move action of its own.
  if (lSyncing) return;
  TXBrowse& oBrw = *pBrowse;
  switch (nAction) {
    case QAbstractSlider::SliderSingleStepAdd:
      oBrw.GoDown();
      break;
    case QAbstractSlider::SliderSingleStepSub:
      oBrw.GoUp();
      break;
    case QAbstractSlider::SliderPageStepAdd:
      oBrw.PageDown();
      break;
    case QAbstractSlider::SliderPageStepSub:
      oBrw.PageUp();
      break;
    case QAbstractSlider::SliderToMinimum:
      oBrw.GoTop();
      break;
    case QAbstractSlider::SliderToMaximum:
      oBrw.GoBottom();
      break;
    case QAbstractSlider::SliderMove:
      if (oBrw.lVThumbTrack) oBrw.goToPosition(verticalScrollBar()->sliderPosition());
      break;
    default:
      break;
  }
  syncScrollBars();
}

void GridWidget::horizontalAction(int nAction) {
  if (lSyncing) return;
  TXBrowse& oBrw = *pBrowse;
  switch (nAction) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
      oBrw.GoRight();
      break;
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub:
      oBrw.GoLeft();
      break;
    case QAbstractSlider::SliderToMinimum:
      oBrw.GoLeftMost();
      break;
    case QAbstractSlider::SliderToMaximum:
      oBrw.GoRightMost();
      break;
    case QAbstractSlider::SliderMove: {
      // Read once before the loops: a movement that redraws also runs syncScrollBars, which sets
      // the slider to nColSel and would change the target under way.
      const int nTarget = horizontalScrollBar()->sliderPosition();
      // Walks column by column, so each step goes through the model's usual movement. From column
      // 2 to target 5, GoRight runs three times if each call moves one column. The loops rely on
      // every call changing nColSel; the second condition stops them at the last or first column.
      while (oBrw.nColSel < nTarget && oBrw.nColSel < oBrw.displayCount())
        oBrw.GoRight();
      while (oBrw.nColSel > nTarget && oBrw.nColSel > 1)
        oBrw.GoLeft();
      break;
    }
    default:
      break;
  }
  // Qt has already moved the slider by its own step and takes that position as the value after
  // this slot. Syncing here puts the column the model really reached in its place.
  syncScrollBars();
}

void GridWidget::paintEvent(QPaintEvent* event) {
  guardEvent([&] {
    TXBrowse& oBrw = *pBrowse;
    QPainter painter(viewport());
    // Before Adjust has run there is no layout to build a frame from.
    if (!oBrw.lAdjusted) {
      painter.fillRect(viewport()->rect(), toQColor(oBrw.bClrStd().nBack));
      return;
    }
    const GridGeometry geo(oBrw);
    // Only the rows touching the damaged area are built, so a one-row redraw or scroll stays
    // cheap.
    const auto [nFirst, nLast] = geo.rowsIn(event->rect());
    GridFrame frame = buildFrame(oBrw, geo, hasFocus(), nFirst, nLast);
    // The pressed header is known to the mouse handler, not to the model, so it is added after the
    // frame is built.
    frame.nPressedHeader = oMouse.pressedHeader();
    GridPainter().paint(painter, frame);
    // Drawn last, to lie over the cells.
    oMouse.paintOverlay(painter);
  });
}

void GridWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  guardEvent([&] {
    TXBrowse& oBrw = *pBrowse;
    oBrw.nTop = y();
    oBrw.nLeft = x();
    oBrw.nWidth = width();
    oBrw.nHeight = height();
    // Before the first layout, recording the size is enough; Adjust starts from it later.
    if (oBrw.lAdjusted) {
      oBrw.goToPosition(oBrw.nArrayAt, oBrw.nRowSel);  // keeps the row within the rows that fit
      oBrw.ColStretch();
    }
    syncScrollBars();
  });
}

void GridWidget::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  guardEvent([&] {
    TXBrowse& oBrw = *pBrowse;
    oBrw.lCreated = true;
    // Hiding and showing the grid again keeps the layout, including widths the user has set.
    if (!oBrw.lAdjusted) oBrw.Adjust();
    syncScrollBars();
  });
}

void GridWidget::followOwner() {
  TXBrowse& oBrw = *pBrowse;
  // The margins are optional values, so a margin of 0 still ties that edge to the owner; only an
  // unset one leaves the size alone.
  if (!oBrw.nRightMargin && !oBrw.nBottomMargin) return;
  const QSize owner = ownerClientSize();
  // For an owner 800 wide, nLeft 10 and a right margin of 20, the width becomes 770. The resize
  // below then reaches resizeEvent, which stores it in the model.
  const int nWidth = oBrw.nRightMargin ? owner.width() - *oBrw.nRightMargin - oBrw.nLeft : width();
  const int nHeight =
      oBrw.nBottomMargin ? owner.height() - *oBrw.nBottomMargin - oBrw.nTop : height();
  // An owner smaller than the offset and margin together would give a negative size.
  resize(std::max(0, nWidth), std::max(0, nHeight));
}

bool GridWidget::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends the resize event after changing the parent's geometry, so followOwner already reads
  // the new size.
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    guardEvent([this] { followOwner(); });
  if ((watched == verticalScrollBar() || watched == horizontalScrollBar()) &&
      event->type() == QEvent::MouseButtonPress)
    setFocus(Qt::MouseFocusReason);
  // The filter only observes: the event still goes on to the parent or the scroll bar.
  return QAbstractScrollArea::eventFilter(watched, event);
}

// Only the current row's colours follow the focus, so only that row is drawn.
void GridWidget::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  guardEvent([this] { redrawFocusRow(); });
}

void GridWidget::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  guardEvent([this] { redrawFocusRow(); });
}

void GridWidget::redrawFocusRow() {
  const TXBrowse& oBrw = *pBrowse;
  // Without a current row laid out there is no single rectangle to redraw.
  if (oBrw.lAdjusted && oBrw.hasRows())
    viewport()->update(GridGeometry(oBrw).rowRect(oBrw.nRowSel));
  else
    viewport()->update();
}

void GridWidget::keyPressEvent(QKeyEvent* event) {
  guardEvent([&] { handleKey(event); });
}

// The grid's own keys come first, then bKeyDown, then the character. A key with an intent
// therefore never reaches bKeyDown, and one that bKeyDown consumes never reaches bKeyChar.
void GridWidget::handleKey(QKeyEvent* event) {
  TXBrowse& oBrw = *pBrowse;
  const KeyIntent intent = keyIntent(event->key(), event->modifiers());
  if (intent == KeyIntent::ToWindow) {
    event->ignore();  // Esc ends the dialog; Tab moves the focus
    return;
  }
  // The intent travels as an int because the class declaration does not include the header that
  // defines KeyIntent.
  if (applyIntent(static_cast<int>(intent))) return;
  if (oBrw.bKeyDown && oBrw.bKeyDown(event->key(), static_cast<int>(event->modifiers()))) return;
  const QString text = event->text();
  // The whole first character, a surrogate pair as one code point.
  const int nChar = keyCharacter(event->key(), event->modifiers(),
                                 text.isEmpty() ? 0 : static_cast<char32_t>(text.toUcs4().front()));
  if (nChar != 0) keyChar(nChar, event->modifiers());
}

// Gives false only for None, which lets the key go on to the hooks; Ignore counts as handled
// although nothing happens.
bool GridWidget::applyIntent(int nIntent) {
  TXBrowse& oBrw = *pBrowse;
  switch (static_cast<KeyIntent>(nIntent)) {
    case KeyIntent::None:
      return false;
    case KeyIntent::Up:
      oBrw.GoUp();
      break;
    case KeyIntent::Down:
      oBrw.GoDown();
      break;
    case KeyIntent::Left:
      oBrw.GoLeft();
      break;
    case KeyIntent::Right:
    case KeyIntent::Enter:  // no cell of this grid is editable
      oBrw.GoRight();
      break;
    case KeyIntent::LeftMost:
      oBrw.GoLeftMost();
      break;
    case KeyIntent::RightMost:
      oBrw.GoRightMost();
      break;
    case KeyIntent::Top:
      oBrw.GoTop();
      break;
    case KeyIntent::Bottom:
      oBrw.GoBottom();
      break;
    case KeyIntent::PageUp:
      oBrw.PageUp();
      break;
    case KeyIntent::PageDown:
      oBrw.PageDown();
      break;
    case KeyIntent::FontBigger:
      oBrw.FontSize(1);
      break;
    case KeyIntent::FontSmaller:
      oBrw.FontSize(-1);
      break;
    case KeyIntent::Copy:
      oBrw.Copy();
      break;
    case KeyIntent::SeekAgain:
      oBrw.seekAgain();
      break;
    case KeyIntent::Ignore:
    case KeyIntent::ToWindow:
      break;
  }
  return true;
}

void GridWidget::keyChar(int nChar, Qt::KeyboardModifiers modifiers) {
  TXBrowse& oBrw = *pBrowse;
  if (oBrw.bKeyChar && oBrw.bKeyChar(nChar, static_cast<int>(modifiers)) == 0) return;
  if (nChar == 8) {
    // Backspace arrives as character 8; other codes below 32 are dropped here, after bKeyChar has
    // seen them.
    oBrw.seekBackspace();
  } else if (nChar >= 32) {
    std::string cTyped;
    // The search takes UTF-8: character 233 becomes two bytes but is still passed as one typed
    // character.
    appendUtf8(cTyped, static_cast<char32_t>(nChar));
    oBrw.seekChar(cTyped);
  }
}

void GridWidget::mousePressEvent(QMouseEvent* event) {
  guardEvent([&] { oMouse.press(event->position().toPoint(), event->button(), event->buttons()); });
}

void GridWidget::mouseMoveEvent(QMouseEvent* event) {
  guardEvent([&] { oMouse.move(event->position().toPoint()); });
}

void GridWidget::mouseReleaseEvent(QMouseEvent* event) {
  guardEvent([&] {
    if (event->button() == Qt::LeftButton) oMouse.release(event->position().toPoint());
  });
}

// Qt sends press, release, double click, release: the second click reaches oMouse as doubleClick
// and then release, with no press of its own.
void GridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  guardEvent([&] {
    if (event->button() == Qt::LeftButton) oMouse.doubleClick(event->position().toPoint());
  });
}

void GridWidget::wheelEvent(QWheelEvent* event) {
  guardEvent([&] {
    TXBrowse& oBrw = *pBrowse;
    // The wheel works over the data rows, not over the header.
    if (event->position().y() < oBrw.headerHeight()) return;
    const QPoint delta = event->angleDelta();
    // Qt counts 120 for one notch, so 240 gives 2 and -120 gives -1. The horizontal delta serves
    // when the vertical one is zero.
    const int nNotches = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
    if (nNotches == 0) return;
    const bool lUp = nNotches > 0;
    // The first match wins: Ctrl before the middle button before Shift. Font size and page moves
    // go one step per event however many notches it holds; columns and rows move once per notch.
    if (event->modifiers() & Qt::ControlModifier) {
      oBrw.FontSize(lUp ? 1 : -1);
    } else if (event->buttons() & Qt::MiddleButton) {
      lUp ? oBrw.PageUp() : oBrw.PageDown();
    } else if (event->modifiers() & Qt::ShiftModifier) {
      for (int i = 0; i < std::abs(nNotches); ++i)
        lUp ? oBrw.GoLeft() : oBrw.GoRight();
    } else {
      lUp ? oBrw.GoUp(std::abs(nNotches)) : oBrw.GoDown(std::abs(nNotches));
    }
  });
}

// Built anew for each use, so the check marks show the columns as they are now. The menu deletes
// itself when closed, so callers must not keep the pointer beyond that.
QMenu* GridWidget::columnMenu() {
  TXBrowse& oBrw = *pBrowse;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto* title = new QLabel(QStringLiteral("SHOW/HIDE"), menu);
  title->setAutoFillBackground(true);
  QPalette palette = title->palette();
  palette.setColor(QPalette::Window, toQColor(oBrw.nRecSelColor));
  palette.setColor(QPalette::WindowText, Qt::black);
  title->setPalette(palette);
  title->setContentsMargins(6, 3, 6, 3);
  // A plain menu entry could not carry its own colours, hence a label inside a widget action,
  // which takes ownership of it.
  auto* titleAction = new QWidgetAction(menu);
  titleAction->setDefaultWidget(title);
  menu->addAction(titleAction);
  menu->addSeparator();
  // Goes through aCols rather than aDisplay, so hidden columns are listed and can be brought back.
  for (const auto& oCol : oBrw.aCols) {
    const QString label = oCol->cHeader.empty() ? QStringLiteral("Col-%1").arg(oCol->nCreationOrder)
                                                : qtDisplayText(boundedCopy(oCol->cHeader));
    QAction* action = menu->addAction(label);
    action->setCheckable(true);
    action->setChecked(!oCol->lHide);
    // The slot keeps the number, not the loop's column reference, which is gone by the time an
    // entry is chosen.
    const int nCreationOrder = oCol->nCreationOrder;
    connect(action, &QAction::triggered, this,
            [this, nCreationOrder] { guardEvent([&] { pBrowse->toggleColumn(nCreationOrder); }); });
  }
  return menu;
}

void GridWidget::openColumnMenu(const QPoint& global) {
  if (!pBrowse->lAllowColHiding) return;
  // popup returns at once, with the menu still open; its delete-on-close setting disposes of it
  // later.
  columnMenu()->popup(global);
}

}  // namespace ws
