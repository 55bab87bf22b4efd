#pragma once

#include <QDialog>
#include <QImage>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace ws {

// What the error dialog shows and offers.
struct ErrorDialogContent {
  bool lCanRetry = false;
  bool lCanDefault = false;
  std::string cDescriptionLine;          // the program's bytes, with its CR LF
  std::vector<std::string> aStackLines;  // the report's call-stack lines
  std::string cReportFolder;
  std::string cReportFileName;
};

// Where the choice buttons stand: their left edges (none for a button not
// shown) and whether Quit is the default push button.
struct ChoiceLayout {
  std::optional<int> nRetryLeft;
  int nQuitLeft = 0;
  std::optional<int> nDefaultLeft;
  bool lQuitIsDefault = false;
};
ChoiceLayout choiceLayout(bool lCanRetry, bool lCanDefault);

// The modal window that shows a failure's summary and call list, offers the
// choices the failure permits and opens the report file. Its choice is true
// for Retry, false for Default and none for Quit or any other way of closing.
class ErrorDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 450;
  static constexpr int kClientHeight = 350;
  static constexpr int kLogoLeft = 6;
  static constexpr int kLogoTop = 6;

  ErrorDialog(const ErrorDialogContent& content, const QImage& logo);

  std::optional<bool> choice() const { return lChoice; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void addChoiceButtons(const ErrorDialogContent& content);
  QPushButton* addButton(const char* cObjectName, const QString& cCaption, QRect geometry);
  void fitFontToButtons();
  void choose(std::optional<bool> lNewChoice);

  const QImage& logo;
  std::string cReportPath;
  std::optional<bool> lChoice;
};

// Shows the dialog modally, centred on the screen, and returns its choice.
std::optional<bool> showErrorDialog(const ErrorDialogContent& content, const QImage& logo);

// True while an error dialog's modal loop runs on this thread: a failure
// raised then comes from the dialog's own processing.
bool errorDialogRunning() noexcept;

}  // namespace ws
