#include "platform/system_icon_size.h"

#include <QApplication>
#include <QStyle>

#include "runtime/module_statics.h"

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

namespace {
// This module's process-wide state, as the error report counts it: the system icon size.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
