#include "browser/search_bar.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "grid/grid_widget.h"
#include "platform/event_guard.h"
#include "ui/display_text.h"

namespace ws {

namespace {

constexpr int kComboWidth = 110;
constexpr int kGap = 6;

// Calls back after every key and click the grid gets, once the grid has
// handled it.
class AfterInput : public QObject {
 public:
  AfterInput(QObject* pParent, std::function<void()> bAfter)
      : QObject(pParent), bCallback(std::move(bAfter)) {}

 protected:
  bool eventFilter(QObject* pWatched, QEvent* event) override {
    const auto eType = event->type();
    if (eType == QEvent::KeyPress || eType == QEvent::MouseButtonPress)
      QTimer::singleShot(0, this, [this] { guardEvent(bCallback); });
    return QObject::eventFilter(pWatched, event);
  }

 private:
  std::function<void()> bCallback;
};

// At least the standard width, and wide enough for its longest item: a
// choice is never shown cut. The policy that measures the items is put back
// at once: left on, it has the combo box resize itself to the bare hint a
// moment later, narrower than the standard width, whenever that moment comes.
int comboWidth(QComboBox& combo) {
  const QComboBox::SizeAdjustPolicy ePolicy = combo.sizeAdjustPolicy();
  combo.setSizeAdjustPolicy(QComboBox::AdjustToContents);
  const int nWidth = std::max(kComboWidth, combo.sizeHint().width());
  combo.setSizeAdjustPolicy(ePolicy);
  return nWidth;
}

}  // namespace

SearchBar::SearchBar(QWidget& dialog, TXBrowse& oBrowse, int nLeft, int nTop)
    : QObject(&dialog), oBrw(oBrowse) {
  pMode = new QComboBox(&dialog);
  pMode->setObjectName(QStringLiteral("seekMode"));
  pMode->addItem(QStringLiteral("Search For"));
  pMode->setGeometry(nLeft, nTop, comboWidth(*pMode), kHeight);
  pMode->setFocusPolicy(Qt::NoFocus);

  pMatch = new QComboBox(&dialog);
  pMatch->setObjectName(QStringLiteral("seekMatch"));
  pMatch->addItems({QStringLiteral("Starting With"), QStringLiteral("Containing")});
  pMatch->setGeometry(pMode->geometry().right() + 1 + kGap, nTop, comboWidth(*pMatch), kHeight);
  pMatch->setFocusPolicy(Qt::NoFocus);
  QObject::connect(pMatch, &QComboBox::currentIndexChanged, pMatch,
                   [this](int nIndex) { guardEvent([&] { oBrw.lSeekWild = nIndex == 1; }); });

  pText = new QLabel(&dialog);
  pText->setObjectName(QStringLiteral("seekText"));
  pText->setTextFormat(Qt::PlainText);
  const int nTextLeft = pMatch->geometry().right() + 1 + kGap;
  pText->setGeometry(nTextLeft, nTop + 2, dialog.width() - 40 - nTextLeft, kHeight - 4);

  auto* pGrid = static_cast<GridWidget*>(oBrw.view());
  auto* pWatcher = new AfterInput(pText, [this] { showSearchText(); });
  pGrid->installEventFilter(pWatcher);
  pGrid->viewport()->installEventFilter(pWatcher);
}

void SearchBar::showSearchText() {
  pText->setText(qtDisplayText(oBrw.cSeek));
}

}  // namespace ws
