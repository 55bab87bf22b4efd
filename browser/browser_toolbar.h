#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QToolButton;

namespace ws {

// One button of the browser's tool bar: a picture or a caption, a tooltip, a
// gap before it when it starts a group, and what a click does.
struct ToolButtonInfo {
  QString cName;  // the button's object name
  QString cTooltip;
  bool lGroupBreak = false;
  QImage image;      // drawn centred when set
  QString cCaption;  // otherwise this text in the button font, centred
  bool lWhiteGround = false;
  std::function<void()> bAction;
};

// What the browser's buttons do; an empty bSelect leaves the Select button out.
struct BrowserActions {
  std::function<void()> bTop, bUp, bDown, bBottom;
  std::function<void()> bAdd, bEdit, bDelete;
  std::function<void()> bPrint, bExcel;
  std::function<void()> bSelect;
};

// The browser's buttons, left to right: Top, Move Up, Move Down, Bottom | Add,
// Edit, Delete | Print, Excel | Select. Add and Delete show the symbol font's
// glyphs when it is installed, else the captions "+" and "X".
std::vector<ToolButtonInfo> browserButtons(const BrowserActions& actions);

// A tool bar docked across the top of a window, as high as its buttons (32 by
// 40 pixels, flat, no border). A right click on it does nothing.
class BrowserToolBar : public QWidget {
 public:
  static constexpr int kButtonWidth = 32;
  static constexpr int kButtonHeight = 40;
  static constexpr int kGroupGap = 8;

  BrowserToolBar(const QFont& buttonFont, QWidget* pParent);

  QToolButton* addButton(const ToolButtonInfo& button);
  // The buttons in the order added.
  const std::vector<QToolButton*>& buttons() const { return aButtons; }

 private:
  QFont oButtonFont;
  std::vector<QToolButton*> aButtons;
};

}  // namespace ws
