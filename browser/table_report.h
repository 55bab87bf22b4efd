#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

#include "browser/table_snapshot.h"

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace ws {

// A printed report of a table snapshot: on every page the title, the column
// headers and as many rows as fit, and the footer "Page : n/m". Each column
// is as wide as its widest text (header in bold included); columns that do
// not fit beside each other go on further pages of the same rows, and only a
// column wider than a whole page has its texts cut, with an ellipsis.
class TableReport {
 public:
  explicit TableReport(TableSnapshot snapshot, QFont font = defaultFont());

  // How the report falls on pages of that size on that device. Pages go
  // through the rows in bands of nRowsPerPage; each band takes one page per
  // group of columns that fit side by side.
  struct ColumnGroup {
    std::size_t nFirst = 0;
    std::size_t nEnd = 0;  // one past the last column of the group
  };
  struct Layout {
    int nLineHeight = 0;
    int nTitleHeight = 0;
    int nRowsPerPage = 1;
    int nPages = 1;
    std::vector<int> aColumnLefts;  // on the column's own page
    std::vector<int> aColumnWidths;
    std::vector<ColumnGroup> aGroups;
  };
  Layout layout(const QRect& page, QPaintDevice* pDevice) const;

  void paintPage(QPainter& painter, const QRect& page, const Layout& layout, int nPage) const;
  // Every page, or the printer's page range when one is set, on a printer
  // that is already set up.
  void print(QPrinter& printer) const;

  // The text a cell or header is printed from: on one line, and no longer
  // than any page could show.
  static QString printedText(const std::string& cText);
  static QString footerText(int nPage, int nPages);
  static QFont defaultFont();
  static QFont headerFont(const QFont& font);

 private:
  TableSnapshot oSnapshot;
  QFont oFont;
};

// Shows the report of the snapshot in a print preview, from which the user
// may print it. Runs modally over pOwner (else the active window).
void previewReport(const TableSnapshot& snapshot, QWidget* pOwner);

}  // namespace ws
