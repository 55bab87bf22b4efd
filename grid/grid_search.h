#pragma once

#include <string>

namespace ws {

class TXBrowse;

// Incremental search over an array grid: finds the first row (or the first
// after the current one when lFromNext) whose element at the sorted column's
// index, as text, begins with cText (contains it when lSeekWild), comparing
// characters as the grid shows them; capitals (accented ones too) are ignored
// unless the column is case-sensitive. Works only while some
// column has a sort direction and a numeric sort key. On success the row
// becomes current.
bool arraySeek(TXBrowse& oBrw, const std::string& cText, bool lFromNext);

}  // namespace ws
