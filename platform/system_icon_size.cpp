#include "platform/system_icon_size.h"

#include <QApplication>
#include <QStyle>

namespace ws {

namespace {
IconSize recordedSize;
constexpr int kStandardIconPixels = 32;
}  // namespace

void recordSystemIconSize() {
  int nPixels = kStandardIconPixels;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    nPixels = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
  recordedSize = {nPixels, nPixels};
}

IconSize systemIconSize() {
  return recordedSize;
}

}  // namespace ws
