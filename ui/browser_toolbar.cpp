/*
 * Turns a set of action callbacks into button descriptions, and descriptions into a row of tool
 * buttons packed to the left. browserButtons settles names, pictures, grouping and order;
 * addButton then builds one widget per description, and the order of its calls is the order on
 * screen. A null image is the signal between the two halves: it makes addButton show the caption
 * instead. Clicks reach the callbacks through guardEvent.
 */
#include "ui/browser_toolbar.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QToolButton>

#include "platform/event_guard.h"
#include "ui/toolbar_glyphs.h"

namespace ws {

namespace {

constexpr int kImageSide = 24;
const QColor kSelectGreen(0, 128, 0);  // RGB value 32768

QSize buttonSize() {
  return {BrowserToolBar::kButtonWidth, BrowserToolBar::kButtonHeight};
}

// cName becomes the object name as well as the tooltip, and is read as Latin-1.
ToolButtonSpec imageButton(const char* cName, const char* cImage, bool lGroupBreak,
                           std::function<void()> bAction) {
  ToolButtonSpec spec;
  spec.cName = QString::fromLatin1(cName);
  spec.cTooltip = spec.cName;
  spec.lGroupBreak = lGroupBreak;
  spec.image = builtinImage(cImage, kImageSide);
  spec.bAction = std::move(bAction);
  return spec;
}

// A symbol button with a caption for when its symbol cannot be drawn.
ToolButtonSpec symbolButton(const char* cName, std::uint32_t nSymbol, const char* cFallback,
                            bool lGroupBreak, std::function<void()> bAction) {
  ToolButtonSpec spec;
  spec.cName = QString::fromLatin1(cName);
  spec.cTooltip = spec.cName;
  spec.lGroupBreak = lGroupBreak;
  // The symbol is drawn once, in the palette colour of this moment; a later palette change does
  // not recolour it.
  spec.image = symbolImage(nSymbol, buttonSize(), QPalette().color(QPalette::ButtonText));
  if (spec.image.isNull()) spec.cCaption = QString::fromLatin1(cFallback);
  spec.bAction = std::move(bAction);
  return spec;
}

}  // namespace

std::vector<ToolButtonSpec> browserButtons(const BrowserActions& actions) {
  std::vector<ToolButtonSpec> specs = {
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
  // Select appears only when its callback is set. The other nine buttons are always listed, and
  // one with an empty callback is shown but does nothing when clicked.
  if (actions.bSelect) {
    ToolButtonSpec select;
    select.cName = select.cTooltip = QStringLiteral("Select");
    select.lGroupBreak = true;
    select.image = symbolImage(kSymbolSelect, buttonSize(), kSelectGreen);
    select.lWhiteGround = true;
    select.bAction = actions.bSelect;
    specs.push_back(std::move(select));
  }
  return specs;
}

BrowserToolBar::BrowserToolBar(const QFont& buttonFont, QWidget* pParent)
    : QWidget(pParent), oButtonFont(buttonFont) {
  setObjectName(QStringLiteral("toolBar"));
  // Swallows right clicks here; with NoContextMenu they would pass on to the parent widget.
  setContextMenuPolicy(Qt::PreventContextMenu);
  setFixedHeight(kButtonHeight);
  auto* pLayout = new QHBoxLayout(this);
  pLayout->setContentsMargins(0, 0, 0, 0);
  pLayout->setSpacing(0);
  pLayout->addStretch(1);
}

QToolButton* BrowserToolBar::addButton(const ToolButtonSpec& spec) {
  auto* pButton = new QToolButton(this);
  pButton->setObjectName(spec.cName);
  pButton->setToolTip(spec.cTooltip);
  pButton->setFixedSize(kButtonWidth, kButtonHeight);
  pButton->setAutoRaise(true);
  // A click leaves the keyboard focus where it was, so the user can go on typing there.
  pButton->setFocusPolicy(Qt::NoFocus);
  pButton->setContextMenuPolicy(Qt::PreventContextMenu);
  if (!spec.image.isNull()) {
    pButton->setIcon(QIcon(QPixmap::fromImage(spec.image)));
    // Without this the style's default icon size would shrink a larger image.
    pButton->setIconSize(spec.image.size());
    pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
  } else {
    pButton->setFont(oButtonFont);
    pButton->setText(spec.cCaption);
    pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  // An auto-raised button draws no panel while at rest, so the white shows only because the
  // background is filled as well.
  if (spec.lWhiteGround) {
    QPalette palette = pButton->palette();
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    pButton->setPalette(palette);
    pButton->setAutoFillBackground(true);
  }
  if (spec.bAction) {
    // The callback is copied into the lambda because spec may be gone by the time of a click. The
    // button as context object ends the connection with it.
    QObject::connect(pButton, &QToolButton::clicked, pButton,
                     [bAction = spec.bAction] { guardEvent(bAction); });
  }
  auto* pLayout = static_cast<QHBoxLayout*>(layout());
  // With three buttons and no gap the layout holds four items, so the next button goes in at index
  // 3 and pushes the stretch to 4.
  const int nStretchAt = pLayout->count() - 1;  // the stretch stays last
  // A gap separates two groups, so a break asked for by the very first button adds none.
  if (spec.lGroupBreak && !aButtons.empty()) {
    pLayout->insertSpacing(nStretchAt, kGroupGap);
    pLayout->insertWidget(nStretchAt + 1, pButton);
  } else {
    pLayout->insertWidget(nStretchAt, pButton);
  }
  aButtons.push_back(pButton);
  return pButton;
}

}  // namespace ws
