#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace ws::test {

// What a modal window showed when its step came.
struct SeenWindow {
  QString cClass;  // the widget's class name, e.g. "QMessageBox"
  QString cTitle;  // as shown in the title bar
  QString cText;  // a message box's text; empty for other windows
};

// Acts on a modal window that has just become active: real keys and clicks.
using Step = std::function<void(QWidget&)>;

// Runs open(), which opens modal windows. Each time the active modal window
// changes, it is recorded and handed to the next step; once the steps are used
// up, any further modal window is recorded and rejected. Every modal loop is
// ended after kRescueMs so that a failing test cannot hang.
inline constexpr int kRescueMs = 10000;
std::vector<SeenWindow> driveModals(const std::function<void()>& open, std::vector<Step> aSteps);

// Steps.
Step typeAndEnter(const QString& cText);  // into the focused field
Step pressKey(Qt::Key nKey, Qt::KeyboardModifiers nMods = Qt::NoModifier);  // to the focus
Step clickButton(const QString& cText);  // the button with that caption
Step keySequence(std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> aKeys);

}  // namespace ws::test
