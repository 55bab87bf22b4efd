/*
 * Lays a table snapshot out on pages and paints them. The layout measures the texts in the
 * device's own metrics, splits columns that do not fit side by side into groups and cuts the rows
 * into bands of one page each; page numbers run through all groups of a band before the next band
 * begins. Painting needs the layout made for the same page rectangle and device, as print
 * arranges. The preview runs print anew for each paint request, so a changed page setup gets a new
 * layout.
 */
#include "browser/table_report.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/event_guard.h"
#include "platform/message_box.h"
#include "platform/modal_loop.h"
#include "platform/window_title.h"
#include "ui/display_text.h"

namespace ws {

namespace {

// No page holds more characters than this on one line, so a longer text is
// cut here before it is measured or drawn (and so elided at the page edge).
constexpr std::size_t kPrintedChars = 1000;
constexpr double kPadding = 0.4;  // of a line height, on each side of a cell

Qt::Alignment alignmentOf(int nAlign) {
  if (nAlign == 1) return Qt::AlignRight | Qt::AlignVCenter;
  if (nAlign == 2) return Qt::AlignHCenter | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

QFont titleFontOf(const QFont& font) {
  QFont title = font;
  title.setBold(true);
  title.setPointSizeF(font.pointSizeF() * 1.4);
  return title;
}

// The width a text needs, in whole device pixels, with one pixel to spare so
// that rounding where it is drawn never cuts it.
int neededWidth(const QFontMetricsF& metrics, const QString& cText) {
  // An advance of 41.2 gives 42 + 1 = 43.
  return cText.isEmpty() ? 0 : static_cast<int>(std::ceil(metrics.horizontalAdvance(cText))) + 1;
}

// Columns side by side while they fit the page width; a column wider than
// the page starts a group of its own.
std::vector<TableReport::ColumnGroup> groupColumns(const std::vector<int>& aWidths, int nPage) {
  std::vector<TableReport::ColumnGroup> aGroups;
  int nUsed = 0;
  for (std::size_t nCol = 0; nCol < aWidths.size(); ++nCol) {
    // The sum is tested before the column is added: widths 300, 300 and 500 on a page of 700 give
    // one group of columns 0 and 1 and another of column 2. The first column opens a group
    // whatever its width, as back() below needs one.
    if (aGroups.empty() || nUsed + aWidths[nCol] > nPage) {
      aGroups.push_back({nCol, nCol});
      nUsed = 0;
    }
    aGroups.back().nEnd = nCol + 1;
    nUsed += aWidths[nCol];
  }
  // A table without columns still gets one empty group, so that its title and footer are printed.
  if (aGroups.empty()) aGroups.push_back({0, 0});
  return aGroups;
}

}  // namespace

TableReport::TableReport(TableSnapshot snapshot, QFont font)
    : oSnapshot(std::move(snapshot)), oFont(std::move(font)) {}

QFont TableReport::defaultFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(9);
  return font;
}

QFont TableReport::headerFont(const QFont& font) {
  QFont header = font;
  header.setBold(true);
  return header;
}

QString TableReport::printedText(const std::string& cText) {
  // Only the characters a page can show are decoded, never a huge value whole.
  QString cLine = qtDisplayText(cText, kPrintedChars);
  cLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
  cLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return cLine.trimmed();
}

QString TableReport::footerText(int nPage, int nPages) {
  return QStringLiteral("Page : %1/%2").arg(nPage).arg(nPages);
}

TableReport::Layout TableReport::layout(const QRect& page, QPaintDevice* pDevice) const {
  Layout result;
  const QFontMetrics metrics(oFont, pDevice);
  const QFontMetricsF dataMetrics(oFont, pDevice);
  const QFontMetricsF headerMetrics(headerFont(oFont), pDevice);
  result.nLineHeight = metrics.height() + metrics.height() / 3;
  result.nTitleHeight = QFontMetrics(titleFontOf(oFont), pDevice).height() * 2;
  const int nPad = static_cast<int>(result.nLineHeight * kPadding);

  std::vector<int> aWidths;
  for (std::size_t nCol = 0; nCol < oSnapshot.aHeaders.size(); ++nCol) {
    int nWidest = neededWidth(headerMetrics, printedText(oSnapshot.aHeaders[nCol]));
    const std::string* pLast = nullptr;  // long columns repeat their texts
    for (const auto& aRow : oSnapshot.aRows) {
      // Cells are found by header position, so each row must hold at least as many cells as there
      // are headers.
      const std::string& cText = aRow[nCol].cText;
      if (pLast && *pLast == cText) continue;
      pLast = &cText;
      nWidest = std::max(nWidest, neededWidth(dataMetrics, printedText(cText)));
    }
    // Capped at the page width, so that one column always fits on a page; paintPage elides the
    // texts that are then too wide. At a line height of 20 the padding is 8 on each side, 16 in
    // all.
    aWidths.push_back(std::min(nWidest + 2 * nPad, page.width()));
  }
  result.aGroups = groupColumns(aWidths, page.width());
  result.aColumnLefts.resize(aWidths.size());
  for (const ColumnGroup& group : result.aGroups) {
    int nLeft = page.left();
    for (std::size_t nCol = group.nFirst; nCol < group.nEnd; ++nCol) {
      result.aColumnLefts[nCol] = nLeft;
      nLeft += aWidths[nCol];
    }
  }
  result.aColumnWidths = std::move(aWidths);

  // Title, header line, rows, a blank line and the footer.
  const int nBody = page.height() - result.nTitleHeight - 3 * result.nLineHeight;
  // With a page height of 1000, a title of 40 and lines of 20, 900 remain and hold 45 rows. The
  // lower bounds of 1 keep this division and the next from dividing by zero, however small the
  // page.
  result.nRowsPerPage = std::max(1, nBody / std::max(1, result.nLineHeight));
  const long long nRows = static_cast<long long>(oSnapshot.aRows.size());
  // Rounded up: 100 rows at 45 a page give 144 / 45 = 3 bands. No rows still give one band, so an
  // empty table prints its header line.
  const long long nBands = std::max(1LL, (nRows + result.nRowsPerPage - 1) / result.nRowsPerPage);
  result.nPages = static_cast<int>(
      std::min<long long>(INT_MAX, nBands * static_cast<long long>(result.aGroups.size())));
  return result;
}

void TableReport::paintPage(QPainter& painter, const QRect& page, const Layout& layout,
                            int nPage) const {
  // Must equal the padding that layout added to the widths, or texts measured to fit would be
  // elided.
  const int nPad = static_cast<int>(layout.nLineHeight * kPadding);
  const std::size_t nGroups = std::max<std::size_t>(1, layout.aGroups.size());
  // Pages count from 1. With two groups, page 5 has index 4: band 4 / 2 = 2 and group 4 % 2 = 0,
  // the left columns of the third band.
  const std::size_t nBand = static_cast<std::size_t>(nPage - 1) / nGroups;
  const ColumnGroup group = layout.aGroups.empty()
                                ? ColumnGroup{}
                                : layout.aGroups[static_cast<std::size_t>(nPage - 1) % nGroups];
  painter.save();
  painter.setPen(Qt::black);
  painter.setFont(titleFontOf(oFont));
  painter.drawText(QRect(page.left(), page.top(), page.width(), layout.nTitleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, qtDisplayText(oSnapshot.cTitle));

  // A text is cut only when it is wider than its cell, measured in the font
  // it is drawn in.
  auto drawCells = [&](int nTop, const auto& textOf) {
    // Taken at each call, because the header line and the rows are drawn in different fonts.
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (std::size_t nCol = group.nFirst; nCol < group.nEnd; ++nCol) {
      const QRectF cell(layout.aColumnLefts[nCol] + nPad, nTop,
                        std::max(0, layout.aColumnWidths[nCol] - 2 * nPad), layout.nLineHeight);
      QString cText = textOf(nCol);
      if (metrics.horizontalAdvance(cText) > cell.width())
        cText = metrics.elidedText(cText, Qt::ElideRight, cell.width());
      painter.drawText(cell, alignmentOf(oSnapshot.aAligns[nCol]), cText);
    }
  };

  int nTop = page.top() + layout.nTitleHeight;
  painter.setFont(headerFont(oFont));
  drawCells(nTop, [&](std::size_t nCol) { return printedText(oSnapshot.aHeaders[nCol]); });
  painter.setFont(oFont);
  nTop += layout.nLineHeight;
  painter.drawLine(page.left(), nTop, page.right(), nTop);

  const std::size_t nFirst = nBand * static_cast<std::size_t>(layout.nRowsPerPage);
  const std::size_t nEnd = std::min(oSnapshot.aRows.size(), nFirst + layout.nRowsPerPage);
  for (std::size_t nRow = nFirst; nRow < nEnd; ++nRow) {
    const auto& aRow = oSnapshot.aRows[nRow];
    drawCells(nTop, [&](std::size_t nCol) { return printedText(aRow[nCol].cText); });
    nTop += layout.nLineHeight;
  }

  painter.drawText(
      QRect(page.left(), page.bottom() - layout.nLineHeight, page.width(), layout.nLineHeight),
      Qt::AlignHCenter | Qt::AlignVCenter, footerText(nPage, layout.nPages));
  painter.restore();
}

void TableReport::print(QPrinter& printer) const {
  QPainter painter(&printer);
  // A painter on a printer normally has its origin at the corner of the printable area, so the
  // rectangle takes only the size and starts at 0, 0.
  const QRect page(QPoint(0, 0), printer.pageRect(QPrinter::DevicePixel).size().toSize());
  const Layout pages = layout(page, &printer);
  // QPrinter gives 0 when no range is set, which here means all pages.
  const bool lRange = printer.fromPage() > 0;
  const int nFrom = lRange ? std::max(1, printer.fromPage()) : 1;
  const int nTo =
      lRange && printer.toPage() > 0 ? std::min(pages.nPages, printer.toPage()) : pages.nPages;
  for (int nPage = nFrom; nPage <= nTo; ++nPage) {
    // Called only between pages, as the painter already begins on a page of its own.
    if (nPage > nFrom) printer.newPage();
    paintPage(painter, page, pages, nPage);
  }
}

void previewReport(const TableSnapshot& snapshot, QWidget* pOwner) {
  const TableReport report(snapshot);
  QPrinter printer;
  printer.setDocName(qtDisplayText(snapshot.cTitle));
  QPrintPreviewDialog preview(&printer, pOwner ? pOwner : activeWindow());
  setLiteralWindowTitle(preview, qtDisplayText(snapshot.cTitle));
  // The slot refers to the report, which is declared before the preview and so outlives it.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&report](QPrinter* pPrinter) { guardEvent([&] { report.print(*pPrinter); }); });
  runModal(preview);
}

}  // namespace ws
