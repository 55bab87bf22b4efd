/*
 * Catches what escapes an event's handling, keeps it as the pending exception and reports the
 * event as handled.
 */
#include "platform/guarded_application.h"

#include "platform/event_guard.h"

namespace ws {

bool GuardedApplication::notify(QObject* pReceiver, QEvent* event) {
  try {
    return QApplication::notify(pReceiver, event);
  } catch (...) {
    keepPendingException(std::current_exception());
    return true;
  }
}

}  // namespace ws
