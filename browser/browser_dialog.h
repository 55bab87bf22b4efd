#pragma once

#include <QDialog>
#include <functional>

namespace ws {

// The data browser's dialog: a window whose start, resize and paint hooks
// and close check the browser sets. Esc, the close box and the system menu's
// Close all end it when the close check allows.
class BrowserDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BrowserDialog(QWidget* pParent = nullptr);

  std::function<void()> bOnInit;  // once, as the window is first shown
  std::function<void()> bOnResize;
  std::function<void(QPainter&)> bOnPaint;
  std::function<bool()> bValid;  // asked before closing; empty allows

  // Whether the start hook has run.
  bool started() const { return lStarted; }

  void done(int nResult) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool mayClose();

  bool lStarted = false;
};

}  // namespace ws
