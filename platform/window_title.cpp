/*
 * Escapes a text for Qt's title syntax before it becomes a window title.
 */
#include "platform/window_title.h"

#include <QWidget>

namespace ws {

QString literalWindowTitle(QString cTitle) {
  // The search goes on behind each inserted text, so "a[*]" becomes "a[*][*]" and is not doubled
  // again.
  cTitle.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return cTitle;
}

void setLiteralWindowTitle(QWidget& window, const QString& cTitle) {
  window.setWindowTitle(literalWindowTitle(cTitle));
}

}  // namespace ws
