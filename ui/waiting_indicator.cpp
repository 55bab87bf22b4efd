#include "ui/waiting_indicator.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/window_title.h"
#include "ui/display_text.h"

namespace ws {

namespace {

constexpr int kTickMs = 250;
constexpr qint64 kRefreshMs = 100;
constexpr int kMinWidth = 360;

}  // namespace

WaitingIndicator::WaitingIndicator(std::string cWindowTitle, std::chrono::milliseconds nWaitFirst)
    : cTitle(std::move(cWindowTitle)), nDelay(nWaitFirst) {
  tWaited.start();
  // An exchange that runs an event loop (the request object's) gets its
  // refreshes from a timer; a blocking one from its progress reports.
  pTicker = new QTimer(QCoreApplication::instance());
  QObject::connect(pTicker, &QTimer::timeout, pTicker, [this] { refresh(); });
  pTicker->start(kTickMs);
}

WaitingIndicator::~WaitingIndicator() {
  delete pTicker;
  delete pWindow;
}

QString WaitingIndicator::waitingText(std::uint64_t nReceived, std::int64_t nMillis) {
  const QLocale locale(QLocale::Spanish, QLocale::Spain);
  return QStringLiteral("Esperando la respuesta del servicio...\n%1 bytes recibidos en %2 s")
      .arg(locale.toString(static_cast<qulonglong>(nReceived)))
      .arg(locale.toString(static_cast<double>(nMillis) / 1000.0, 'f', 1));
}

void WaitingIndicator::progress(std::uint64_t nReceived) {
  nBytes = nReceived;
  // Reports come with every piece of the answer; the window changes a few
  // times a second, no more.
  if (tLastRefresh.isValid() && tLastRefresh.elapsed() < kRefreshMs) return;
  refresh();
  // No loop runs during a blocking exchange: the window system's events for
  // the window (its mapping, its paints) are handled here, user input
  // excluded so that no other window acts meanwhile.
  if (pWindow && QThread::currentThread()->loopLevel() == 0)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitingIndicator::refresh() {
  if (tWaited.elapsed() < nDelay.count()) return;
  tLastRefresh.start();
  if (!pWindow) showWindow();
  pText->setText(waitingText(nBytes, tWaited.elapsed()));
  pWindow->repaint();
}

void WaitingIndicator::showWindow() {
  pWindow = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  pWindow->setObjectName(QStringLiteral("waitingIndicator"));
  pWindow->setAttribute(Qt::WA_ShowWithoutActivating);
  pWindow->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  pWindow->setFocusPolicy(Qt::NoFocus);
  setLiteralWindowTitle(*pWindow, qtDisplayText(cTitle));
  auto* pLayout = new QVBoxLayout(pWindow);
  pText = new QLabel(pWindow);
  pText->setTextFormat(Qt::PlainText);
  pLayout->addWidget(pText);
  auto* pBusy = new QProgressBar(pWindow);
  pBusy->setRange(0, 0);  // busy: the size of the answer is not known
  pBusy->setTextVisible(false);
  pLayout->addWidget(pBusy);
  pWindow->setMinimumWidth(kMinWidth);
  pText->setText(waitingText(nBytes, tWaited.elapsed()));
  pWindow->show();
}

}  // namespace ws
