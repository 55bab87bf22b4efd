// Copy: the clipboard text of the current row, or of the current cell.
#include <QClipboard>
#include <QGuiApplication>

#include "grid/grid_copy.h"
#include "grid/txbrowse.h"
#include "ui/display_text.h"

namespace ws {

std::string TXBrowse::copyText() {
  if (!hasRows()) return {};
  const char cSeparator = clipboardDecimalSeparator();
  if (nMarqueeStyle != 5) {
    const TXBrwColumn* oCol = selectedCol();
    return oCol ? clipboardText(oCol->Value(), cSeparator) : std::string();
  }
  std::string row;
  for (int nVisualCol = 1; nVisualCol <= displayCount(); ++nVisualCol) {
    row += clipboardText(colAtVisual(nVisualCol)->Value(), cSeparator);
    row += '\t';
  }
  return row;
}

void TXBrowse::Copy() {
  if (!lAllowCopy || !hasRows()) return;
  QGuiApplication::clipboard()->setText(qtDisplayText(copyText()));
}

}  // namespace ws
