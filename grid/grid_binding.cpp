#include "grid/grid_binding.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "grid/grid_search.h"
#include "grid/txbrowse.h"
#include "grid/value_transform.h"
#include "values/ascii_case.h"
#include "values/number_text.h"
#include "values/value_map.h"
#include "values/value_text.h"

namespace ws {

namespace {

using Position = TXBrowse::Position;

std::size_t trimmedLength(std::string_view cText) {
  const std::size_t last = cText.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : last + 1;
}

std::size_t shapeLength(const NumberShape& shape) {
  return static_cast<std::size_t>(shape.nDigits + shape.lSign + shape.lPoint);
}

// The length of a cell's text without its trailing blanks, as a width hint:
// a string is measured without a copy (no hint needs more than a cell's
// budget). Numbers take widenForNumber instead.
std::size_t cellHintLength(const Value& uValue) {
  if (uValue.isString()) return trimmedLength(uValue.str().substr(0, kCellTextBudget));
  return trimmedLength(VALUETRANSFORM(uValue));
}

// Navigation over an in-memory collection of nCount() entries, on nArrayAt.
void installNavigation(TXBrowse& oBrw, std::function<Position()> nCount) {
  TXBrowse* p = &oBrw;
  oBrw.bKeyCount = nCount;
  oBrw.bGoTop = [p, nCount] {
    p->nArrayAt = std::min<Position>(1, nCount());
    p->bOnSkip();
  };
  oBrw.bGoBottom = [p, nCount] {
    p->nArrayAt = nCount();
    p->bOnSkip();
  };
  oBrw.bSkip = [p, nCount](Position nRows) {
    const Position nOld = p->nArrayAt;
    p->nArrayAt = std::min(std::max<Position>(1, nOld + nRows), nCount());
    p->bOnSkip();
    return p->nArrayAt - nOld;
  };
  oBrw.bBof = [p] { return p->nArrayAt < 1; };
  oBrw.bEof = [p, nCount] { return p->nArrayAt > nCount(); };
  oBrw.bBookMark = [p](std::optional<Position> nSet) {
    if (!nSet) return p->nArrayAt;
    p->nArrayAt = *nSet;
    p->bOnSkip();
    return *nSet;
  };
  oBrw.bKeyNo = oBrw.bBookMark;
}

// A column is at least as wide as the widest number it will ever show, so
// the number shape is gathered over every entry when the data is bound.
// Gives the number's text length as a width hint, or 0 when the number is
// within the widest one so far (it adds nothing to either then).
inline std::size_t widenForNumber(std::optional<NumberShape>& oWidest, const Value& nValue) {
  if (oWidest && numberFitsShape(nValue, *oWidest)) return 0;
  const NumberShape shape = numberShape(nValue);
  if (oWidest)
    oWidest->widen(shape);
  else
    oWidest = shape;
  return shapeLength(shape);
}

std::size_t currentIndex(const TXBrowse& oBrw, std::size_t nCount) {
  if (oBrw.nArrayAt < 1 || static_cast<std::size_t>(oBrw.nArrayAt) > nCount)
    throw std::out_of_range("no entry at the current position");
  return static_cast<std::size_t>(oBrw.nArrayAt - 1);
}

// The bound collection is read afresh on every call, so a rebind or a change
// of the shared data never leaves a column holding a stale reference.
ValueArray& rowsOf(const TXBrowse& oBrw) {
  if (!oBrw.aArrayData.isArray()) throw std::logic_error("the grid holds no array");
  return oBrw.aArrayData.items();
}

ValueMap& mapOf(const TXBrowse& oBrw) {
  if (!oBrw.aArrayData.isMap()) throw std::logic_error("the grid holds no map");
  return oBrw.aArrayData.mapRef();
}

// Swaps the current element with its neighbour (nStep -1 or 1) while the
// grid does not sort on its own.
Value swapBlock(TXBrowse& oBrw, int nStep) {
  TXBrowse* p = &oBrw;
  return makeBlock([p, nStep](std::span<const Value>) {
    if (p->lAutoSort || !p->aArrayData.isArray()) return Value::logical(false);
    auto& rows = rowsOf(*p);
    const Position nOther = p->nArrayAt + nStep;
    if (p->nArrayAt < 1 || nOther < 1 || nOther > static_cast<Position>(rows.size()))
      return Value::logical(false);
    std::swap(rows[static_cast<std::size_t>(p->nArrayAt - 1)],
              rows[static_cast<std::size_t>(nOther - 1)]);
    nStep < 0 ? p->GoUp() : p->GoDown();
    p->Refresh();
    return Value::logical(true);
  });
}

void finishBinding(TXBrowse& oBrw) {
  oBrw.bSeek = [](TXBrowse& o, const std::string& cText, bool lFromNext) {
    return arraySeek(o, cText, lFromNext);
  };
  oBrw.lExcelCellWise = true;
  oBrw.lVThumbTrack = true;
  oBrw.AddVar("ADELETED", Value::array());
  oBrw.AddVar("SWAPUP", swapBlock(oBrw, -1));
  oBrw.AddVar("SWAPDN", swapBlock(oBrw, 1));
  if (!oBrw.bKeyDown) {
    TXBrowse* p = &oBrw;
    oBrw.bKeyDown = [p](int nKey, int nFlags) {
      if (!(nFlags & Qt::ControlModifier) || (nKey != Qt::Key_Up && nKey != Qt::Key_Down))
        return false;
      const Value block = p->var(nKey == Qt::Key_Up ? "SWAPUP" : "SWAPDN");
      if (block.isBlock()) block.blockRef().eval();
      return true;
    };
  }
}

void startBinding(TXBrowse& oBrw, const Value& aData) {
  oBrw.nRowSel = 1;
  oBrw.nArrayAt = 1;
  oBrw.aArrayData = aData;
  oBrw.lClosed = false;
}

}  // namespace

void bindMap(TXBrowse& oBrw, const Value& hData, bool lAddCols) {
  startBinding(oBrw, hData);
  TXBrowse* p = &oBrw;
  installNavigation(oBrw, [p] { return static_cast<Position>(mapOf(*p).size()); });
  if (!oBrw.aCols.empty() || !lAddCols) return finishBinding(oBrw);

  TXBrwColumn* oKey = oBrw.AddCol();
  oKey->cHeader = "Key";
  oKey->bEditValue = [p](const Value*) {
    const ValueMap& hMap = mapOf(*p);
    return hMap.keyValueAt(currentIndex(*p, hMap.size()));
  };
  TXBrwColumn* oValue = oBrw.AddCol();
  oValue->cHeader = "Value";
  oValue->bEditValue = [p](const Value* pAssign) {
    ValueMap& hMap = mapOf(*p);
    Value& slot = hMap.valueAt(currentIndex(*p, hMap.size()));
    if (pAssign) slot = *pAssign;
    return slot;
  };

  oBrw.bSeek = nullptr;
  std::size_t nKeyLen = 10;
  std::size_t nValueLen = 10;
  std::optional<NumberShape>& oWidest = oValue->oWidestNumber;
  for (const auto& entry : hData.mapRef()) {
    nKeyLen = std::max(nKeyLen, cellHintLength(entry.key));
    nValueLen = std::max(nValueLen, entry.value.isNumber() ? widenForNumber(oWidest, entry.value)
                                                           : cellHintLength(entry.value));
  }
  oKey->nDataLen = static_cast<int>(nKeyLen);
  oValue->nDataLen = static_cast<int>(nValueLen);
  finishBinding(oBrw);
}

namespace {

constexpr std::size_t kKeyScanRows = 101;

void prefetchRecord(const ValueMap& hRecord) {
  const char* pBlock = reinterpret_cast<const char*>(&hRecord);
  for (std::size_t nLine = 0; nLine < 4; ++nLine)
    __builtin_prefetch(pBlock + 64 * nLine);
}

// One pass over the records: each is made case-insensitive for key lookup
// and widens its key columns for its numbers. The records of a decoded reply
// share one key list, so the key-to-column table is built once per list,
// not once per record.
void finishMapRows(ValueArray& rows, const std::vector<std::string>& keys,
                   const std::vector<TXBrwColumn*>& keyColumns) {
  std::unordered_map<std::string, std::size_t> columnOfKey;
  for (std::size_t i = 0; i < keys.size(); ++i)
    columnOfKey.emplace(asciiUpperCase(keys[i]), i);
  std::vector<std::optional<NumberShape>> widest(keys.size());
  const void* pLastKeys = nullptr;
  std::vector<std::optional<std::size_t>> columnAt;
  constexpr std::size_t kAhead = 8;
  for (std::size_t nRow = 0; nRow < rows.size(); ++nRow) {
    // The records lie apart on the heap; asking for one a few rows ahead
    // hides the wait for memory that each would cost in turn.
    if (nRow + kAhead < rows.size() && rows[nRow + kAhead].isMap() &&
        !rows[nRow + kAhead].hasNoBlockYet())
      prefetchRecord(rows[nRow + kAhead].mapRef());
    Value& row = rows[nRow];
    // An empty record has nothing to widen; its block is made only when it
    // is written to (and then made case-insensitive too).
    if (!row.isMap() || row.hasNoBlockYet()) continue;
    ValueMap& hRow = row.mapRef();
    hRow.setCaseInsensitive(true);
    if (hRow.keyList() != pLastKeys || columnAt.size() != hRow.size()) {
      pLastKeys = hRow.keyList();
      columnAt.assign(hRow.size(), std::nullopt);
      for (std::size_t i = 0; i < hRow.size(); ++i) {
        const auto found = columnOfKey.find(asciiUpperCase(hRow.keyAt(i)));
        if (found != columnOfKey.end()) columnAt[i] = found->second;
      }
    }
    for (std::size_t i = 0; i < hRow.size(); ++i)
      if (columnAt[i] && hRow.valueAt(i).isNumber())
        widenForNumber(widest[*columnAt[i]], hRow.valueAt(i));
  }
  for (std::size_t i = 0; i < keys.size(); ++i)
    keyColumns[i]->oWidestNumber = widest[i];
}

void addMapRowColumns(TXBrowse& oBrw, ValueArray& rows, bool lSortable) {
  std::vector<std::string> keys;
  Value hSeen = Value::map();
  ValueMap& seen = hSeen.mapRef();
  seen.setCaseInsensitive(true);
  const std::size_t nScan = std::min(rows.size(), kKeyScanRows);
  for (std::size_t i = 0; i < nScan; ++i) {
    if (!rows[i].isMap() || rows[i].hasNoBlockYet()) continue;
    for (const auto& entry : rows[i].mapRef()) {
      if (seen.contains(entry.key.str())) continue;
      seen.assign(entry.key.str(), Value());
      keys.emplace_back(entry.key.str());
    }
  }
  TXBrowse* p = &oBrw;
  std::vector<TXBrwColumn*> keyColumns;
  for (const std::string& key : keys) {
    TXBrwColumn* oCol = oBrw.AddCol();
    keyColumns.push_back(oCol);
    oCol->cHeader = key;
    oCol->lFormulaCells = true;
    // Sorting by a key column is the viewer's own extension; the program's
    // windows keep these columns unsorted.
    if (lSortable) oCol->cSortOrder = Value::integer(oCol->nCreationOrder);
    oCol->bEditValue = [p, key](const Value* pAssign) {
      auto& all = rowsOf(*p);
      Value& row = all[currentIndex(*p, all.size())];
      if (!row.isMap()) throw std::out_of_range("the row is no map");
      if (pAssign) {
        row.mapRef().assign(key, *pAssign);
        row.mapRef().setCaseInsensitive(true);
        return *pAssign;
      }
      // An empty record is read as it is, without making its block.
      const Value* found = row.hasNoBlockYet() ? nullptr : row.mapRef().find(key);
      if (!found) throw std::out_of_range("the row lacks the key");
      return *found;
    };
  }
  finishMapRows(rows, keys, keyColumns);
}

// Element nIndex (from 1) of a row of the array layout: a row that is no
// array is a one-element row; nil past the row's end.
Value rowElement(const Value& row, std::int64_t nIndex) {
  if (!row.isArray()) return nIndex == 1 ? row : Value();
  if (row.hasNoBlockYet()) return Value();  // read without making its block
  const auto& items = row.items();
  return nIndex >= 1 && static_cast<std::uint64_t>(nIndex) <= items.size()
             ? items.element(static_cast<std::size_t>(nIndex - 1))
             : Value();
}

// Length of an element's plain text as a width hint; a string is measured
// without a copy, and no hint needs more than a cell's budget.
std::size_t hintLength(const Value& uValue) {
  if (uValue.isString()) return std::min(uValue.str().size(), kCellTextBudget);
  return CVALTOCHAR(uValue).size();
}

std::size_t rowLength(const Value& row) {
  if (!row.isArray()) return 1;
  return row.hasNoBlockYet() ? 0 : row.items().size();
}

// Reads the rows as they are: a packed array of numbers stays packed.
void addElementColumns(TXBrowse& oBrw, const ValueArray& rows, bool lSortable) {
  std::size_t nColumns = 1;
  rows.forEachElement([&](const Value& row) {
    nColumns = std::max(nColumns, rowLength(row));
    return true;
  });
  std::vector<std::optional<std::size_t>> longest(nColumns);
  std::vector<std::optional<NumberShape>> widestNumber(nColumns);
  rows.forEachElement([&](const Value& row) {
    for (std::size_t i = 1; i <= rowLength(row); ++i) {
      const Value uElement = rowElement(row, static_cast<std::int64_t>(i));
      const std::size_t nText = uElement.isNumber() ? widenForNumber(widestNumber[i - 1], uElement)
                                                    : hintLength(uElement);
      longest[i - 1] = std::max(longest[i - 1].value_or(0), nText);
    }
    return true;
  });
  TXBrowse* p = &oBrw;
  for (std::size_t i = 1; i <= nColumns; ++i) {
    TXBrwColumn* oCol = oBrw.AddCol();
    oCol->cHeader = columnLetters(static_cast<int>(i));
    oCol->nHeadStrAlign = AlignCenter;
    oCol->nArrayCol = static_cast<int>(i);
    oCol->nDataLen = static_cast<int>(longest[i - 1].value_or(10));
    oCol->oWidestNumber = widestNumber[i - 1];
    oCol->lFormulaCells = true;
    (void)lSortable;  // sorting happens only while lAutoSort is on
    oCol->cSortOrder = Value::integer(static_cast<std::int64_t>(i));
    oCol->bEditValue = [p, i](const Value* pAssign) {
      auto& all = rowsOf(*p);
      const std::size_t nAt = currentIndex(*p, all.size());
      if (!pAssign)
        return all.readElement(
            nAt, [i](const Value& row) { return rowElement(row, static_cast<std::int64_t>(i)); });
      Value& row = all[nAt];
      if (!row.isArray()) {
        if (i != 1) throw std::out_of_range("the row has one element");
        row = *pAssign;
        return row;
      }
      auto& items = row.items();
      if (items.size() < i) items.resize(i);
      items[i - 1] = *pAssign;
      return *pAssign;
    };
  }
}

}  // namespace

void bindArray(TXBrowse& oBrw, const Value& aData, bool lSortable, bool lAddCols) {
  startBinding(oBrw, aData);
  TXBrowse* p = &oBrw;
  installNavigation(oBrw, [p] { return static_cast<Position>(rowsOf(*p).size()); });
  if (oBrw.aCols.empty() && lAddCols) {
    auto& rows = aData.items();
    const auto isMap = [](const Value& row) { return row.isMap(); };
    if (!rows.empty() && rows.readElement(0, isMap) && rows.readElement(rows.size() - 1, isMap))
      addMapRowColumns(oBrw, rows, lSortable);
    else
      addElementColumns(oBrw, rows, lSortable);
  }
  finishBinding(oBrw);
}

std::string columnLetters(int nColumn) {
  std::string letters;
  for (int n = nColumn; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

int columnNumber(std::string_view cLetters) {
  if (cLetters.empty() || cLetters.size() > 4) return 0;
  int n = 0;
  for (char c : cLetters) {
    const char upper = asciiUpper(c);
    if (upper < 'A' || upper > 'Z') return 0;
    n = n * 26 + (upper - 'A' + 1);
  }
  return n;
}

}  // namespace ws
