/*
 * Answers a modal message box from inside its own event loop. The call that opens the box blocks,
 * so the poll timer must be started before it; the first tick that finds a visible box records it,
 * then passes it to the answer. Recording comes first because the answer may close the box.
 */
#include "message_box_watch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "runtime/process_state.h"

namespace ws::test {

namespace {

constexpr int kPollMs = 10;
constexpr int kRescueMs = 5000;

QRect iconRectOf(const QMessageBox& box) {
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    // The first label with a pixmap counts as the icon, and mapTo() gives its place in the box
    // however deeply it is nested.
    if (!label->pixmap().isNull()) return QRect(label->mapTo(&box, QPoint(0, 0)), label->size());
  }
  return {};
}

SeenBox record(QMessageBox& box) {
  SeenBox seen;
  seen.lSeen = true;
  seen.cCaption = box.windowHandle() ? box.windowHandle()->title() : box.windowTitle();
  seen.cText = box.text();
  seen.nTextFormat = box.textFormat();
  seen.nIcon = box.icon();
  seen.nButtons = box.standardButtons();
  seen.nDefault =
      box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
  seen.pParent = box.parentWidget();
  seen.nModality = box.windowModality();
  seen.lLoopFlag = LWRUNNING();
  seen.image = box.grab().toImage();
  seen.iconRect = iconRectOf(box);
  return seen;
}

}  // namespace

Value watchBox(const std::function<Value()>& open, const Answer& answer, SeenBox& seen) {
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    // Without this a box that stays open after its answer would be recorded and answered again on
    // the next tick.
    poll.stop();
    seen = record(*box);
    answer(*box);
  });
  QTimer rescue;
  rescue.setSingleShot(true);
  rescue.setInterval(kRescueMs);
  QObject::connect(&rescue, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  poll.start();
  rescue.start();
  return open();
}

Answer pressKey(Qt::Key key) {
  return [key](QMessageBox& box) {
    QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
    QTest::keyClick(target, key);
  };
}

Answer clickButton(QMessageBox::StandardButton button) {
  return [button](QMessageBox& box) {
    // Null when the box lacks that button; nothing is clicked then, and the rescue timer ends the
    // box.
    QAbstractButton* widget = box.button(button);
    if (widget) QTest::mouseClick(widget, Qt::LeftButton);
  };
}

Answer endWithoutAnswer() {
  return [](QMessageBox& box) { box.reject(); };
}

}  // namespace ws::test
