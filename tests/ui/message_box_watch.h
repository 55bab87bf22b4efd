#pragma once

#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

#include "values/value.h"

namespace ws::test {

// What an open message box showed when the test answered it.
struct SeenBox {
  bool lSeen = false;
  QString cCaption;  // as the window system gets it
  QString cText;
  Qt::TextFormat nTextFormat = Qt::AutoText;
  QMessageBox::Icon nIcon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons nButtons;
  QMessageBox::StandardButton nDefault = QMessageBox::NoButton;
  QPointer<QWidget> pParent;
  Qt::WindowModality nModality = Qt::NonModal;
  bool lLoopFlag = false;  // LWRUNNING while the box was open
  QImage image;            // the box as painted
  QRect iconRect;          // where the icon is, in image coordinates
};

using Answer = std::function<void(QMessageBox&)>;

// Runs open(), which is expected to show a modal message box; once the box is
// on screen records what it shows and answers it. A box that no answer closes
// is rejected after a few seconds so that a failing test cannot hang.
Value watchBox(const std::function<Value()>& open, const Answer& answer, SeenBox& seen);

// Answers: a real key press to the widget that has the focus in the box, a
// real mouse click on one of its buttons, or ending the box without a button.
Answer pressKey(Qt::Key key);
Answer clickButton(QMessageBox::StandardButton button);
Answer endWithoutAnswer();

}  // namespace ws::test
