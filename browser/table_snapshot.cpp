/*
 * Copies what a grid shows into plain data. snapshotOf walks the rows with a RowReader and
 * recordOf reads the current row alone; both take their columns from shownColumns, so fields and
 * cells come in display order. A cell is read through its column object, which answers for the row
 * the grid stands on, so the reader has to move before the next cells are read.
 */
#include "browser/table_snapshot.h"

#include "grid/row_reader.h"
#include "grid/txbrowse.h"

namespace ws {

namespace {

std::vector<TXBrwColumn*> shownColumns(const TXBrowse& oBrw) {
  std::vector<TXBrwColumn*> aShown;
  for (int nVisualCol = 1; nVisualCol <= oBrw.displayCount(); ++nVisualCol)
    aShown.push_back(oBrw.colAtVisual(nVisualCol));
  return aShown;
}

TableCell cellOf(const TXBrwColumn& oCol) {
  return {oCol.Value(), oCol.StrData()};
}

}  // namespace

TableSnapshot snapshotOf(TXBrowse& oBrw, std::string cTitle) {
  TableSnapshot snapshot;
  snapshot.cTitle = std::move(cTitle);
  const auto aColumns = shownColumns(oBrw);
  for (const TXBrwColumn* oCol : aColumns) {
    snapshot.aHeaders.push_back(oCol->cHeader);
    snapshot.aAligns.push_back(oCol->nDataStrAlign.value_or(AlignLeft));
  }
  // A grid without rows still gives its title, headers and alignments.
  if (!oBrw.hasRows()) return snapshot;
  RowReader reader(oBrw);
  reader.goTop();
  for (TXBrowse::Position nRow = 0; nRow < oBrw.nLen; ++nRow) {
    std::vector<TableCell> aCells;
    for (const TXBrwColumn* oCol : aColumns)
      aCells.push_back(cellOf(*oCol));
    snapshot.aRows.push_back(std::move(aCells));
    // Stops when the reader could not move on, so that the last row is not copied again if nLen
    // counts more rows than can be reached.
    if (reader.skip(1) == 0) break;
  }
  return snapshot;
}

std::vector<RecordField> recordOf(TXBrowse& oBrw, bool lBlank) {
  std::vector<RecordField> aFields;
  for (const TXBrwColumn* oCol : shownColumns(oBrw)) {
    RecordField field;
    field.cHeader = oCol->cHeader;
    if (!lBlank && oBrw.hasRows()) field.cell = cellOf(*oCol);
    // Only a column with an edit type and a way to store takes a change.
    field.lEditable = oCol->nEditType != 0 && !oCol->lReadOnly && !oBrw.lReadOnly &&
                      static_cast<bool>(oCol->bEditValue);
    aFields.push_back(std::move(field));
  }
  return aFields;
}

}  // namespace ws
