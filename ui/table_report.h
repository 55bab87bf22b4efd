#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

#include "ui/table_snapshot.h"

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace ws {

// A printed report of a table snapshot: on every page the title, the column
// headers and as many rows as fit, and the footer "Page : n/m". Columns get
// the width of their widest text, shrunk together when the page is narrower.
class TableReport {
 public:
  explicit TableReport(TableSnapshot snapshot, QFont font = defaultFont());

  // How the report falls on pages of that size on that device.
  struct Layout {
    int nLineHeight = 0;
    int nTitleHeight = 0;
    int nRowsPerPage = 1;
    int nPages = 1;
    std::vector<int> aColumnLefts;
    std::vector<int> aColumnWidths;
  };
  Layout layout(const QRect& page, QPaintDevice* pDevice) const;

  void paintPage(QPainter& painter, const QRect& page, const Layout& layout, int nPage) const;
  // Every page, on a printer that is already set up.
  void print(QPrinter& printer) const;

  static QString footerText(int nPage, int nPages);
  static QFont defaultFont();

 private:
  TableSnapshot oSnapshot;
  QFont oFont;
};

// Shows the report of the snapshot in a print preview, from which the user
// may print it. Runs modally over pOwner (else the active window).
void previewReport(const TableSnapshot& snapshot, QWidget* pOwner);

}  // namespace ws
