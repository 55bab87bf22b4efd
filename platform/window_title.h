#pragma once

#include <QString>

class QWidget;

namespace ws {

// A window title shown as written: Qt reads "[*]" in a title as the place of
// its modified mark and drops it, so the mark is doubled, which shows it once.
QString literalWindowTitle(QString cTitle);

// Sets a widget's window title to a text shown as written.
void setLiteralWindowTitle(QWidget& window, const QString& cTitle);

}  // namespace ws
