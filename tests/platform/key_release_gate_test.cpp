#include "platform/key_release_gate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <memory>

namespace ws {
namespace {

// A window that counts the key presses and releases its focus widget gets.
class KeyCountingWindow : public QWidget {
 public:
  KeyCountingWindow() {
    setFocusPolicy(Qt::StrongFocus);
    resize(200, 100);
    show();
    activateWindow();
    setFocus();
    QApplication::processEvents();
  }
  int nPresses = 0;
  int nReleases = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++nPresses; }
  void keyReleaseEvent(QKeyEvent*) override { ++nReleases; }
};

// Keys as the window system delivers them: to the window, then its widgets.
void press(QWidget& window, Qt::Key key) {
  QTest::keyPress(window.windowHandle(), key);
}
void release(QWidget& window, Qt::Key key) {
  QTest::keyRelease(window.windowHandle(), key);
}

TEST(KeyReleaseGate, aWindowSeesOnlyTheReleasesOfItsOwnPresses) {
  installKeyReleaseGate();
  installKeyReleaseGate();  // a second call changes nothing

  auto first = std::make_unique<KeyCountingWindow>();
  press(*first, Qt::Key_Space);
  // The first window closes on the press; its release reaches the next one.
  first.reset();
  KeyCountingWindow next;
  release(next, Qt::Key_Space);
  EXPECT_EQ(next.nReleases, 0) << "a release whose press it never got";

  press(next, Qt::Key_Return);
  release(next, Qt::Key_Return);
  EXPECT_EQ(next.nPresses, 1);
  EXPECT_EQ(next.nReleases, 1);
  release(next, Qt::Key_Return);
  EXPECT_EQ(next.nReleases, 1) << "one press, one release";

  press(next, Qt::Key_A);
  press(next, Qt::Key_B);
  release(next, Qt::Key_A);
  release(next, Qt::Key_B);
  EXPECT_EQ(next.nReleases, 3) << "overlapping keys each keep their release";
}

}  // namespace
}  // namespace ws
