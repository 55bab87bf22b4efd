#pragma once

#include <QString>
#include <string>
#include <vector>

#include "grid/grid_geometry.h"
#include "grid/grid_look.h"

namespace ws {

class TXBrowse;

// What one cell shows: its text on one line, alignment and colours.
struct CellFrame {
  QString cText;
  int nAlign = 0;
  bool lNumber = false;  // too narrow a cell shows a fill mark, never part of it
  ColorPair colors;
};

// One screen row to draw; aCells follows the geometry's columns.
struct RowFrame {
  int nRow = 0;
  bool lCurrent = false;
  std::vector<CellFrame> aCells;
};

struct HeaderFrame {
  QString cText;
  int nAlign = 0;
  std::string cOrder;
};

// Everything the painter needs, read from the model at one moment, so that
// painting itself touches no data: the geometry, the look, the header cells
// and the rows asked for (only rows on screen are ever read).
struct GridFrame {
  explicit GridFrame(const GridGeometry& geometry) : geo(geometry) {}

  GridGeometry geo;
  GridFont oFont;
  bool lHeader = true;
  int nRowsShown = 0;  // rows with an entry, from the top of the window
  int nColDividerStyle = 0;
  int nRowDividerStyle = 0;
  bool lColDividerComplete = false;
  int nMarqueeStyle = 0;
  Rgb nLinePen = 0;
  Rgb nRecSelColor = 0;
  ColorPair stdColors;
  ColorPair currentRowColors;
  HeaderColors headerColors;
  Gradient gradient;
  Gradient pressedGradient;
  int nPressedHeader = 0;  // visual position drawn pressed, 0 none
  std::vector<HeaderFrame> aHeaders;
  std::vector<RowFrame> aRows;
};

// Reads the frame for screen rows nFirst to nLast (from 1) from the model;
// the current position is left as it was.
GridFrame buildFrame(TXBrowse& oBrw, const GridGeometry& geo, bool lFocus, int nFirst, int nLast);

}  // namespace ws
