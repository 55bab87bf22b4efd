#include "browser/browser_dialog.h"

#include <QPainter>

#include "platform/event_guard.h"

namespace ws {

BrowserDialog::BrowserDialog(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QStringLiteral("xbrowse"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);
}

bool BrowserDialog::mayClose() {
  bool lAllowed = true;
  if (bValid) guardEvent([&] { lAllowed = bValid(); });
  return lAllowed;
}

void BrowserDialog::done(int nResult) {
  // Every way out (Esc, the close box, a button) passes the close check, but
  // a failure that is ending every modal loop is not held up by it.
  if (!hasPendingException() && !mayClose()) return;
  QDialog::done(nResult);
}

void BrowserDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (lStarted) return;
  lStarted = true;
  if (bOnInit) guardEvent(bOnInit);
}

void BrowserDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (bOnResize) guardEvent(bOnResize);
}

void BrowserDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!bOnPaint) return;
  guardEvent([&] {
    QPainter painter(this);
    bOnPaint(painter);
  });
}

}  // namespace ws
