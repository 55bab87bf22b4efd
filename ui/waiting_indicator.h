#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>

class QLabel;

namespace ws {

// The window that tells the user a query is waiting for the service. It
// appears once the wait passes a delay (a second), titled as the window the
// query opens next, with a busy bar, the bytes of the answer received so far
// and the seconds waited, so that a slow answer can be told from a hang. It
// never takes the focus, takes no input, and is gone when the object goes,
// before the query shows anything else.
class WaitingIndicator {
 public:
  explicit WaitingIndicator(std::string cTitle,
                            std::chrono::milliseconds nDelay = std::chrono::seconds(1));
  ~WaitingIndicator();
  WaitingIndicator(const WaitingIndicator&) = delete;
  WaitingIndicator& operator=(const WaitingIndicator&) = delete;

  // Answer bytes so far. Called from inside an exchange: a blocking one
  // (no event loop runs) has the window painted and kept alive from here.
  void progress(std::uint64_t nBytes);

  // The window while it is shown, else nullptr.
  QDialog* window() const { return pWindow; }
  // The text it shows now.
  static QString waitingText(std::uint64_t nBytes, std::int64_t nMillis);

 private:
  void refresh();
  void showWindow();

  std::string cTitle;
  std::chrono::milliseconds nDelay;
  std::uint64_t nBytes = 0;
  QElapsedTimer tWaited;
  QElapsedTimer tLastRefresh;
  QPointer<QDialog> pWindow;
  QLabel* pText = nullptr;
  QPointer<QTimer> pTicker;  // refreshes while an event loop runs
};

}  // namespace ws
