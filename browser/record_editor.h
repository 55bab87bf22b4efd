#pragma once

#include <optional>
#include <string>
#include <vector>

#include "browser/table_snapshot.h"
#include "values/value.h"

class QWidget;

namespace ws {

// The record editor: one labelled field per column of a row, read-only where
// the column takes no value, with "&Save" and "&Cancel". Gives the new Value
// of every field after Save (unchanged for read-only ones); nothing after
// Cancel or Esc. A text that does not fit its field's type is refused with an
// alert and the editor stays open.
std::optional<std::vector<Value>> editRecord(QWidget* pOwner, const std::string& cTitle,
                                             const std::vector<RecordField>& aFields);

// The Value a field's text stands for, by the type of its present Value:
// numbers, logicals (.T./.F., true/false) and dates (mm/dd/yy or yyyy-mm-dd)
// are parsed; anything else is a string. Nothing when the text does not fit.
std::optional<Value> valueFromEditText(const std::string& cText, const Value& uOld);

}  // namespace ws
