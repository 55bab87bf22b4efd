/*
 * Has the desktop show a file, either through Qt's URL service or through a child process whose
 * end is watched. For the child, a handler for a failed start and one for its end share the
 * caller's callback, and the one that applies also disposes of the process object.
 */
#include "platform/file_opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <memory>

#include "platform/event_guard.h"

namespace ws {

bool openInDefaultViewer(const std::string& cPath) {
  const QFileInfo file(QString::fromLocal8Bit(cPath.data(), static_cast<qsizetype>(cPath.size())));
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void openWithDesktop(const std::string& cPath,
                     std::function<void(const std::string& cReason)> bNotOpened) {
  // The application object as parent deletes a process object that is still there when the program
  // ends.
  auto* opener = new QProcess(QCoreApplication::instance());
  opener->setProcessChannelMode(QProcess::SeparateChannels);
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setStandardOutputFile(QProcess::nullDevice());
  // Shared because both handlers need the callback and either may be the one to call it.
  auto report = std::make_shared<std::function<void(const std::string&)>>(std::move(bNotOpened));
  QObject::connect(opener, &QProcess::errorOccurred, opener,
                   [opener, report](QProcess::ProcessError eError) {
                     // A crash is also followed by finished(), which reports it; reporting it here
                     // too would call back twice. A failed start brings no finished().
                     if (eError != QProcess::FailedToStart) return;
                     if (*report)
                       guardEvent([&] { (*report)("The desktop's opener could not be started."); });
                     opener->deleteLater();
                   });
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, report](int nExitCode, QProcess::ExitStatus eStatus) {
                     // This only schedules the deletion, so the error output can still be read
                     // below.
                     opener->deleteLater();
                     if (eStatus == QProcess::NormalExit && nExitCode == 0) return;
                     // The opener's last line says why; the rest is its search.
                     const QStringList aLines =
                         QString::fromLocal8Bit(opener->readAllStandardError())
                             .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                     const std::string cReason =
                         aLines.isEmpty() ? std::string() : aLines.back().trimmed().toStdString();
                     if (*report) guardEvent([&] { (*report)(cReason); });
                   });
  const QFileInfo file(QString::fromLocal8Bit(cPath.data(), static_cast<qsizetype>(cPath.size())));
  opener->start(QStringLiteral("xdg-open"), {file.absoluteFilePath()});
}

}  // namespace ws
