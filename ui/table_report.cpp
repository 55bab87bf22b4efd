/*
 * Prints a table snapshot as pages with a title, a header row, data rows and a footer, and shows
 * them in a preview dialog. layout measures the texts once for the target device and fixes column
 * positions, rows per page and page count; paintPage then draws one page from those figures. print
 * joins the two, and the preview calls it whenever it needs the pages. Both steps must use the
 * same device and page rectangle, since all sizes are in device pixels.
 */
#include "ui/table_report.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

#include "platform/event_guard.h"
#include "platform/message_box.h"
#include "platform/modal_loop.h"
#include "ui/browser_text.h"

namespace ws {

namespace {

// Limits what one very long cell can add to its column's width.
constexpr int kMeasuredChars = 80;  // longer texts are cut at the column edge anyway
constexpr double kPadding = 0.4;    // of a line height, on each side of a cell

// Folds line breaks into blanks, because each row has a fixed height of one line.
QString oneLine(const std::string& cText) {
  QString cLine = qtDisplayText(cText);
  cLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
  cLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return cLine.trimmed();
}

// 1 is right and 2 is centred; other numbers fall back to left.
Qt::Alignment alignmentOf(int nAlign) {
  if (nAlign == 1) return Qt::AlignRight | Qt::AlignVCenter;
  if (nAlign == 2) return Qt::AlignHCenter | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Scales the point size, so the report font must be set in points; a font set in pixels reports -1
// here.
QFont titleFontOf(const QFont& font) {
  QFont title = font;
  title.setBold(true);
  title.setPointSizeF(font.pointSizeF() * 1.4);
  return title;
}

}  // namespace

TableReport::TableReport(TableSnapshot snapshot, QFont font)
    : oSnapshot(std::move(snapshot)), oFont(std::move(font)) {}

QFont TableReport::defaultFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(9);
  return font;
}

QString TableReport::footerText(int nPage, int nPages) {
  return QStringLiteral("Page : %1/%2").arg(nPage).arg(nPages);
}

TableReport::Layout TableReport::layout(const QRect& page, QPaintDevice* pDevice) const {
  Layout result;
  const QFontMetrics metrics(oFont, pDevice);
  // A third of the font height is added as spacing: a height of 15 gives lines of 20.
  result.nLineHeight = metrics.height() + metrics.height() / 3;
  result.nTitleHeight = QFontMetrics(titleFontOf(oFont), pDevice).height() * 2;
  const int nPad = static_cast<int>(result.nLineHeight * kPadding);

  std::vector<int> aWidths;
  for (std::size_t nCol = 0; nCol < oSnapshot.aHeaders.size(); ++nCol) {
    int nWidest = metrics.horizontalAdvance(oneLine(oSnapshot.aHeaders[nCol]));
    // Each row must have at least as many cells as there are headers, because cells are looked up
    // by header index without a check.
    for (const auto& aRow : oSnapshot.aRows)
      nWidest = std::max(nWidest,
                         metrics.horizontalAdvance(oneLine(aRow[nCol].cText).left(kMeasuredChars)));
    aWidths.push_back(nWidest + 2 * nPad);
  }
  long long nTotal = 0;
  for (int nWidth : aWidths)
    nTotal += nWidth;
  // Columns shrink in proportion only when they are too wide together: 600, 300 and 300 on a page
  // of 800 become 400, 200 and 200. Rounding down keeps the sum within the page. Narrower tables
  // keep their measured widths.
  if (nTotal > page.width()) {
    for (int& nWidth : aWidths)
      nWidth = static_cast<int>(static_cast<long long>(nWidth) * page.width() / nTotal);
  }
  int nLeft = page.left();
  for (int nWidth : aWidths) {
    result.aColumnLefts.push_back(nLeft);
    result.aColumnWidths.push_back(nWidth);
    nLeft += nWidth;
  }

  // Title, header line, rows, a blank line and the footer.
  const int nBody = page.height() - result.nTitleHeight - 3 * result.nLineHeight;
  // At least one row per page, even on a page too short for it, keeps the division below from
  // failing.
  result.nRowsPerPage = std::max(1, nBody / std::max(1, result.nLineHeight));
  const int nRows = static_cast<int>(oSnapshot.aRows.size());
  // Rounds up: 46 rows at 45 a page give (46 + 44) / 45 = 2. An empty table still gets one page
  // with title, headers and footer.
  result.nPages = std::max(1, (nRows + result.nRowsPerPage - 1) / result.nRowsPerPage);
  return result;
}

void TableReport::paintPage(QPainter& painter, const QRect& page, const Layout& layout,
                            int nPage) const {
  // Must match the padding in layout, or texts that were measured to fit would be shortened.
  const int nPad = static_cast<int>(layout.nLineHeight * kPadding);
  painter.save();
  painter.setPen(Qt::black);
  painter.setFont(titleFontOf(oFont));
  painter.drawText(QRect(page.left(), page.top(), page.width(), layout.nTitleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, qtDisplayText(oSnapshot.cTitle));

  painter.setFont(oFont);
  const QFontMetrics metrics(oFont, painter.device());
  auto drawCells = [&](int nTop, const std::vector<QString>& aTexts,
                       const std::vector<int>& aAligns) {
    for (std::size_t nCol = 0; nCol < aTexts.size(); ++nCol) {
      // A column squeezed below twice the padding gets a width of 0 instead of a negative one.
      const QRect cell(layout.aColumnLefts[nCol] + nPad, nTop,
                       std::max(0, layout.aColumnWidths[nCol] - 2 * nPad), layout.nLineHeight);
      painter.drawText(cell, alignmentOf(aAligns[nCol]),
                       metrics.elidedText(aTexts[nCol], Qt::ElideRight, cell.width()));
    }
  };

  int nTop = page.top() + layout.nTitleHeight;
  std::vector<QString> aHeaders;
  for (const auto& cHeader : oSnapshot.aHeaders)
    aHeaders.push_back(oneLine(cHeader));
  QFont headerFont = oFont;
  headerFont.setBold(true);
  painter.setFont(headerFont);
  drawCells(nTop, aHeaders, oSnapshot.aAligns);
  painter.setFont(oFont);
  nTop += layout.nLineHeight;
  painter.drawLine(page.left(), nTop, page.right(), nTop);

  // nPage counts from 1: with 45 rows a page, page 2 starts at index 45 and ends before 90 or at
  // the last row.
  const std::size_t nFirst = static_cast<std::size_t>(nPage - 1) * layout.nRowsPerPage;
  const std::size_t nEnd = std::min(oSnapshot.aRows.size(), nFirst + layout.nRowsPerPage);
  for (std::size_t nRow = nFirst; nRow < nEnd; ++nRow) {
    std::vector<QString> aTexts;
    for (const auto& cell : oSnapshot.aRows[nRow])
      aTexts.push_back(oneLine(cell.cText));
    drawCells(nTop, aTexts, oSnapshot.aAligns);
    nTop += layout.nLineHeight;
  }

  // Placed from the bottom edge, so the footer stays put on a last page with few rows.
  painter.drawText(
      QRect(page.left(), page.bottom() - layout.nLineHeight, page.width(), layout.nLineHeight),
      Qt::AlignHCenter | Qt::AlignVCenter, footerText(nPage, layout.nPages));
  painter.restore();
}

void TableReport::print(QPrinter& printer) const {
  QPainter painter(&printer);
  // The painter's origin is already the corner of the printable area, so only the size of that
  // area is used; keeping its offset would add the margins twice.
  const QRect page(QPoint(0, 0), printer.pageRect(QPrinter::DevicePixel).size().toSize());
  const Layout pages = layout(page, &printer);
  for (int nPage = 1; nPage <= pages.nPages; ++nPage) {
    // The printer starts on its first page by itself, so a break is needed only between pages.
    if (nPage > 1) printer.newPage();
    paintPage(painter, page, pages, nPage);
  }
}

void previewReport(const TableSnapshot& snapshot, QWidget* pOwner) {
  const TableReport report(snapshot);
  QPrinter printer;
  printer.setDocName(qtDisplayText(snapshot.cTitle));
  QPrintPreviewDialog preview(&printer, pOwner ? pOwner : activeWindow());
  preview.setWindowTitle(qtDisplayText(snapshot.cTitle));
  // The dialog asks for a repaint again when, for example, the paper or orientation changes, and
  // print then lays out afresh for it. The lambda borrows report, which outlives the dialog
  // because it is declared earlier.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&report](QPrinter* pPrinter) { guardEvent([&] { report.print(*pPrinter); }); });
  runModal(preview);
}

}  // namespace ws
