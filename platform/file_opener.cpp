#include "platform/file_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace ws {

bool openInDefaultViewer(const std::string& cPath) {
  const QFileInfo file(QString::fromLocal8Bit(cPath.data(), static_cast<qsizetype>(cPath.size())));
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

}  // namespace ws
