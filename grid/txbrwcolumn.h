#pragma once

#include <functional>
#include <optional>
#include <string>

#include "values/number_text.h"
#include "values/value.h"

namespace ws {

class TXBrowse;

// One column of a browse grid: where its cell Value comes from, how its text
// is made and aligned, its width, and its sort state.
class TXBrwColumn {
 public:
  // Called with nullptr gives the cell's Value for the current entry; called
  // with a Value stores it.
  using EditBlock = std::function<ws::Value(const ws::Value* pAssign)>;

  explicit TXBrwColumn(TXBrowse* oOwner) : oBrw(oOwner) {}

  // Type letter, alignment, drawing flags, text callable and default width.
  void Adjust();
  // The cell's Value for the current entry; the blank value when it cannot
  // be obtained.
  ws::Value Value() const;
  // The cell's text (the result of bStrData).
  std::string StrData() const;
  // Blank of the column's type: 0, empty date or timestamp, false, blanks.
  ws::Value blankValue() const;
  // Sorts the bound array by this column when it is sortable.
  bool SetOrder();

  bool isSortable() const { return !cSortOrder.isNil(); }
  bool isVisible() const { return !lHide; }
  // Width of the widest header line in the header font, with the sort marker.
  int headerWidth() const;
  // Width of the widest number of the bound data, 0 when it holds none.
  int numberWidth() const;

  // Prefixes: c text, n number, l logical, b callable, u any, o object.
  TXBrowse* oBrw;
  std::string cHeader;
  std::string cFooter;
  EditBlock bEditValue;
  std::function<std::string()> bStrData;
  std::string cDataType;
  std::optional<int> nDataLen;
  std::optional<int> nDataDec;
  std::optional<int> nWidth;
  std::optional<int> nDataStrAlign;
  std::optional<int> nHeadStrAlign;
  std::optional<int> nFootStrAlign;
  int nDataStyle = 0;
  int nHeadStyle = 0;
  std::string cEditPicture;
  std::optional<bool> lDisplayZeros;
  int nEditType = 0;
  bool lReadOnly = false;
  bool lHide = false;
  bool lAllowSizing = true;
  int nCreationOrder = 0;
  int nPos = 0;
  int nDisplayCol = 0;
  int nArrayCol = 0;
  ws::Value cSortOrder;
  std::string cOrder;
  bool lCaseSensitive = false;
  // Text cells starting with "=" are worked out as formulas over the grid.
  bool lFormulaCells = false;
  // The widest number over every entry, gathered when the data is bound: a
  // column is never narrower than its numbers at any row.
  std::optional<NumberShape> oWidestNumber;

 private:
  int dataWidthEstimate() const;
  std::string defaultText() const;
};

// Text alignments of a column.
enum Align { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

}  // namespace ws
