/*
 * Carries out what the browser's buttons ask of the grid and describes the grid to scripts.
 * Editing runs from recordOf through editRecord to storeRow or newRow, while printing and
 * exporting both start from snapshotOf. The field and value lists run in display order: visual
 * column n, counted from 1, is element n - 1. The functions keep no state of their own and work on
 * the TXBrowse passed in.
 */
#include "browser/browser_actions.h"

#include "browser/record_editor.h"
#include "browser/table_report.h"
#include "browser/xlsx_export.h"
#include "grid/txbrowse.h"
#include "platform/file_opener.h"
#include "ui/message_box.h"
#include "values/value_map.h"

namespace ws {

namespace {

bool anyEditable(const std::vector<RecordField>& aFields) {
  for (const auto& field : aFields)
    if (field.lEditable) return true;
  return false;
}

// A new row for an array grid from the fields in display order: a map by
// header when the rows are maps, else an array by element position.
Value newRow(const TXBrowse& oBrw, const std::vector<Value>& aValues) {
  const auto& aRows = oBrw.aArrayData.items();
  // The first row alone decides the shape of the new one; with no rows yet it becomes an array.
  if (!aRows.empty() && aRows.front().isMap()) {
    Value hRow = Value::map();
    for (int nVisualCol = 1; nVisualCol <= oBrw.displayCount(); ++nVisualCol)
      hRow.mapRef().assign(oBrw.colAtVisual(nVisualCol)->cHeader, aValues[nVisualCol - 1]);
    return hRow;
  }
  std::vector<Value> aItems;
  for (int nVisualCol = 1; nVisualCol <= oBrw.displayCount(); ++nVisualCol) {
    // A position below 1 counts as 1. The row grows as needed, whatever the column order:
    // positions 3 and then 1 give three elements, the second left as a default Value.
    const int nIndex = std::max(1, oBrw.colAtVisual(nVisualCol)->nArrayCol);
    if (aItems.size() < static_cast<std::size_t>(nIndex)) aItems.resize(nIndex);
    aItems[nIndex - 1] = aValues[nVisualCol - 1];
  }
  return Value::array(std::move(aItems));
}

// Needs an entry in both lists for every displayed column. Only editable values that differ from
// the cell read earlier reach bEditValue, so an untouched field triggers no store.
void storeRow(TXBrowse& oBrw, const std::vector<RecordField>& aFields,
              const std::vector<Value>& aValues) {
  for (int nVisualCol = 1; nVisualCol <= oBrw.displayCount(); ++nVisualCol) {
    const auto nIndex = static_cast<std::size_t>(nVisualCol - 1);
    if (aFields[nIndex].lEditable && !(aValues[nIndex] == aFields[nIndex].cell.uValue))
      oBrw.colAtVisual(nVisualCol)->bEditValue(&aValues[nIndex]);
  }
}

}  // namespace

void editRecordAction(TXBrowse& oBrw, const std::string& cTitle, bool lNew) {
  const std::vector<RecordField> aFields = recordOf(oBrw, lNew);
  const auto aValues = editRecord(oBrw.oWnd, cTitle, aFields);
  // The editor has already been shown by now, so a record without editable fields can still be
  // viewed; it just stores nothing.
  if (!aValues || !anyEditable(aFields)) return;
  if (!lNew) {
    storeRow(oBrw, aFields, *aValues);
  } else if (oBrw.aArrayData.isArray()) {
    // The row goes in first, so that KeyCount and GoBottom already work on the longer array.
    oBrw.aArrayData.items().push_back(newRow(oBrw, *aValues));
    oBrw.KeyCount();
    oBrw.GoBottom();
  }
  oBrw.Refresh();
}

void deleteRecordAction(TXBrowse& oBrw) {
  if (MSGNOYES({Value::string("Delete Record?")}).asLogical()) oBrw.deleteRow();
}

void printAction(TXBrowse& oBrw, const std::string& cTitle) {
  if (!oBrw.hasRows()) return;
  previewReport(snapshotOf(oBrw, cTitle), oBrw.oWnd);
}

void excelAction(TXBrowse& oBrw, const std::string& cTitle) {
  if (!oBrw.hasRows()) return;
  const SpreadsheetExport result = saveWorkbook(snapshotOf(oBrw, cTitle), workbookFolder());
  // An empty cError means success; on failure nothing is opened.
  if (!result.cError.empty()) {
    MSGALERT({Value::string(result.cError)});
    return;
  }
  MSGINFO({Value::string("The workbook was saved as \"" + result.cPath + "\".")});
  // The callback holds its own copy of the path and so does not depend on result still existing
  // when it runs.
  openWithDesktop(result.cPath, [cPath = result.cPath](const std::string& cReason) {
    MSGALERT({Value::string(notOpenedNotice(cPath, cReason))});
  });
}

std::pair<Value, Value> scriptValuesOf(TXBrowse& oBrw) {
  Value oBrwValues = Value::map();
  ValueMap& hBrw = oBrwValues.mapRef();
  hBrw.assign("aArrayData", oBrw.aArrayData);
  hBrw.assign("nArrayAt", Value::integer(oBrw.nArrayAt));
  hBrw.assign("nLen", Value::integer(oBrw.nLen));
  hBrw.assign("nRowSel", Value::integer(oBrw.nRowSel));
  hBrw.assign("nColSel", Value::integer(oBrw.nColSel));
  std::vector<Value> aHeaders;
  for (int nPos = 1; nPos <= oBrw.displayCount(); ++nPos)
    aHeaders.push_back(Value::string(oBrw.colAtVisual(nPos)->cHeader));
  hBrw.assign("aHeaders", Value::array(std::move(aHeaders)));

  Value oColValues = Value::map();
  // Without a selected column the second map stays empty, so a script finds no keys in it.
  if (const TXBrwColumn* oCol = oBrw.selectedCol()) {
    ValueMap& hCol = oColValues.mapRef();
    hCol.assign("cHeader", Value::string(oCol->cHeader));
    hCol.assign("nArrayCol", Value::integer(oCol->nArrayCol));
    hCol.assign("nCreationOrder", Value::integer(oCol->nCreationOrder));
    // With no rows there is no current cell to ask, so the key gets a default Value.
    hCol.assign("Value", oBrw.hasRows() ? oCol->Value() : Value());
  }
  return {oBrwValues, oColValues};
}

}  // namespace ws
