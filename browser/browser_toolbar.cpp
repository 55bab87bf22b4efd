/*
 * Builds the browser's tool bar in two steps: browserButtons turns callbacks into a list of button
 * descriptions, and addButton makes a QToolButton from one description and puts it to the right of
 * those already there. The two meet only in ToolButtonInfo, so the list needs no bar to exist. The
 * order of the addButton calls sets the order on screen and decides whether a group gap is put in.
 */
#include "browser/browser_toolbar.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QToolButton>

#include "browser/toolbar_glyphs.h"
#include "platform/event_guard.h"

namespace ws {

namespace {

constexpr int kImageSide = 24;
const QColor kSelectGreen(0, 128, 0);  // RGB value 32768

QSize buttonSize() {
  return {BrowserToolBar::kButtonWidth, BrowserToolBar::kButtonHeight};
}

ToolButtonInfo imageButton(const char* cName, const char* cImage, bool lGroupBreak,
                           std::function<void()> bAction) {
  ToolButtonInfo button;
  button.cName = QString::fromLatin1(cName);
  button.cTooltip = button.cName;
  button.lGroupBreak = lGroupBreak;
  button.image = builtinImage(cImage, kImageSide);
  button.bAction = std::move(bAction);
  return button;
}

// A symbol button with a caption for when its symbol cannot be drawn.
ToolButtonInfo symbolButton(const char* cName, std::uint32_t nSymbol, const char* cFallback,
                            bool lGroupBreak, std::function<void()> bAction) {
  ToolButtonInfo button;
  button.cName = QString::fromLatin1(cName);
  button.cTooltip = button.cName;
  button.lGroupBreak = lGroupBreak;
  button.image = symbolImage(nSymbol, buttonSize(), QPalette().color(QPalette::ButtonText));
  // The caption is set only for a null image, the same test by which addButton chooses between
  // icon and text.
  if (button.image.isNull()) button.cCaption = QString::fromLatin1(cFallback);
  button.bAction = std::move(bAction);
  return button;
}

}  // namespace

std::vector<ToolButtonInfo> browserButtons(const BrowserActions& actions) {
  std::vector<ToolButtonInfo> buttons = {
      imageButton("Top", "top2", false, actions.bTop),
      imageButton("Move Up", "previous2", false, actions.bUp),
      imageButton("Move Down", "next2", false, actions.bDown),
      imageButton("Bottom", "bottom2", false, actions.bBottom),
      symbolButton("Add", kSymbolAdd, "+", true, actions.bAdd),
      symbolButton("Edit", kSymbolEdit, "", false, actions.bEdit),
      symbolButton("Delete", kSymbolDelete, "X", false, actions.bDelete),
      imageButton("Print", "printer", true, actions.bPrint),
      imageButton("Excel", "Excel", false, actions.bExcel),
  };
  // An empty std::function tests false, so a caller that sets no bSelect gets nine buttons instead
  // of ten.
  if (actions.bSelect) {
    ToolButtonInfo select;
    select.cName = select.cTooltip = QStringLiteral("Select");
    select.lGroupBreak = true;
    select.image = symbolImage(kSymbolSelect, buttonSize(), kSelectGreen);
    select.lWhiteGround = true;
    select.bAction = actions.bSelect;
    buttons.push_back(std::move(select));
  }
  return buttons;
}

BrowserToolBar::BrowserToolBar(const QFont& buttonFont, QWidget* pParent)
    : QWidget(pParent), oButtonFont(buttonFont) {
  setObjectName(QStringLiteral("toolBar"));
  setContextMenuPolicy(Qt::PreventContextMenu);
  setFixedHeight(kButtonHeight);
  auto* pLayout = new QHBoxLayout(this);
  pLayout->setContentsMargins(0, 0, 0, 0);
  pLayout->setSpacing(0);
  // The stretch takes up the spare width and so keeps the buttons at the left. addButton counts on
  // it being the last layout item.
  pLayout->addStretch(1);
}

QToolButton* BrowserToolBar::addButton(const ToolButtonInfo& button) {
  auto* pButton = new QToolButton(this);
  pButton->setObjectName(button.cName);
  pButton->setToolTip(button.cTooltip);
  pButton->setFixedSize(kButtonWidth, kButtonHeight);
  pButton->setAutoRaise(true);
  // A click leaves the keyboard focus where it was.
  pButton->setFocusPolicy(Qt::NoFocus);
  pButton->setContextMenuPolicy(Qt::PreventContextMenu);
  if (!button.image.isNull()) {
    pButton->setIcon(QIcon(QPixmap::fromImage(button.image)));
    // The icon size follows the image; at the style's default size a larger picture would be
    // scaled down.
    pButton->setIconSize(button.image.size());
    pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
  } else {
    pButton->setFont(oButtonFont);
    pButton->setText(button.cCaption);
    pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  if (button.lWhiteGround) {
    QPalette palette = pButton->palette();
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    pButton->setPalette(palette);
    // An auto-raised button draws no panel while idle, so the white shows only if the widget fills
    // its own background.
    pButton->setAutoFillBackground(true);
  }
  if (button.bAction) {
    // The lambda copies the action, so the description may go away after this call. With the
    // button as context, the connection ends when the button is destroyed.
    QObject::connect(pButton, &QToolButton::clicked, pButton,
                     [bAction = button.bAction] { guardEvent(bAction); });
  }
  auto* pLayout = static_cast<QHBoxLayout*>(layout());
  // Gaps are layout items too, so the place comes from count() and not from aButtons. After Top to
  // Bottom there are 5 items with the stretch at 4; Add's gap goes in at 4, its button at 5, and
  // the stretch moves to 6.
  const int nStretchAt = pLayout->count() - 1;  // the stretch stays last
  // The first button gets no gap, even when it starts a group.
  if (button.lGroupBreak && !aButtons.empty()) {
    pLayout->insertSpacing(nStretchAt, kGroupGap);
    pLayout->insertWidget(nStretchAt + 1, pButton);
  } else {
    pLayout->insertWidget(nStretchAt, pButton);
  }
  // The bar owns the button as its Qt parent; this list only refers to it.
  aButtons.push_back(pButton);
  return pButton;
}

}  // namespace ws
