#pragma once

#include <QObject>

class QComboBox;
class QWidget;
class QLabel;

namespace ws {

class TXBrowse;

// The search bar above a sortable grid: where a typed search matches
// ("Starting With" or "Containing") and the text searched so far. Typing in
// the grid searches its sorted column; the bar only shows and steers that.
class SearchBar : public QObject {
 public:
  static constexpr int kHeight = 24;
  static constexpr int kGridShift = 28;  // the grid moves down by this much

  // Builds the bar's controls in the dialog at (nLeft, nTop); the dialog
  // owns the bar.
  SearchBar(QWidget& dialog, TXBrowse& oBrw, int nLeft, int nTop);

  // The text control, boxed by the dialog's paint hook and widened by its
  // resize hook.
  QLabel* textControl() const { return pText; }

 private:
  void showSearchText();

  TXBrowse& oBrw;
  QComboBox* pMode;
  QComboBox* pMatch;
  QLabel* pText;
};

}  // namespace ws
