/*
 * Watches key events across the application and swallows a release when its window has no recorded
 * press of the same key. A press adds the pair of window and key to aHeld, the matching release
 * takes it out, and both are passed on. Events for objects other than a QWindow go through
 * untouched.
 */
#include "platform/key_release_gate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace ws {

namespace {

// Key events from the window system reach a top-level window before any of
// its widgets, once each; the gate watches them there.
class KeyReleaseGate : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* pWatched, QEvent* event) override {
    const auto eType = event->type();
    if (eType != QEvent::KeyPress && eType != QEvent::KeyRelease) return false;
    auto* pWindow = qobject_cast<QWindow*>(pWatched);
    if (!pWindow) return false;
    const int nKey = static_cast<QKeyEvent*>(event)->key();
    // Must come before the search, as erasing entries afterwards would invalidate the iterator.
    forgetClosedWindows();
    const auto held = std::find_if(aHeld.begin(), aHeld.end(), [&](const HeldKey& h) {
      return h.pWindow == pWindow && h.nKey == nKey;
    });
    if (eType == QEvent::KeyPress) {
      // A repeated press adds no second entry, so one release clears the pair.
      if (held == aHeld.end()) aHeld.push_back({pWindow, nKey});
      return false;
    }
    if (held == aHeld.end()) return true;  // its press went elsewhere
    aHeld.erase(held);
    return false;
  }

 private:
  struct HeldKey {
    QPointer<QWindow> pWindow;
    int nKey = 0;
  };

  void forgetClosedWindows() {
    std::erase_if(aHeld, [](const HeldKey& h) { return h.pWindow.isNull(); });
  }

  std::vector<HeldKey> aHeld;
};

}  // namespace

void installKeyReleaseGate() {
  static QPointer<QObject> pGate;
  QCoreApplication* pApp = QCoreApplication::instance();
  if (!pApp || pGate) return;
  pGate = new KeyReleaseGate(pApp);
  pApp->installEventFilter(pGate);
}

}  // namespace ws
