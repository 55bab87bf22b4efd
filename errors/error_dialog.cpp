/*
 * Builds and runs the modal error window and turns the way it was closed into an optional choice.
 * The constructor lays out children at fixed pixel positions, adds the buttons that the content
 * permits, then shrinks the font until the captions fit. Button clicks go through choose, which
 * stores the answer and ends the dialog; showErrorDialog reads it after the modal loop returns. A
 * counter held up for the length of that loop lets errorDialogRunning tell other code that a
 * dialog is open.
 */
#include "errors/error_dialog.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/event_guard.h"
#include "platform/file_opener.h"
#include "platform/modal_loop.h"
#include "ui/display_text.h"

namespace ws {

namespace {

constexpr const char* kTitle = "Kestrel for Bittern";
// The second point is the inclusive bottom-right corner, hence the - 1: x runs from 104 to 335 and
// y from 6 to 49, a label of 232 by 44 pixels.
const QRect kMessageRect(QPoint(104, 6), QPoint(336 - 1, 50 - 1));
const QPoint kCaptionAt(12, 48);
const QRect kStackListRect(6, 66, 440, 246);
const QRect kFileButtonRect(350, 42, 92, 20);
constexpr int kChoiceTop = 316;
constexpr int kChoiceWidth = 60;
constexpr int kChoiceHeight = 22;
// Room a push button's frame and margins take beside its caption.
constexpr int kCaptionPadding = 8;
constexpr int kSmallestFontPixels = 8;

int nRunningErrorDialogs = 0;

// Ties the count to a scope, so it drops again even when an exception leaves the modal loop.
// Copying is deleted because a copy would lower the count without having raised it.
class RunningErrorDialog {
 public:
  RunningErrorDialog() noexcept { ++nRunningErrorDialogs; }
  ~RunningErrorDialog() { --nRunningErrorDialogs; }
  RunningErrorDialog(const RunningErrorDialog&) = delete;
  RunningErrorDialog& operator=(const RunningErrorDialog&) = delete;
};

// The description line as the label shows it, line ends as breaks.
QString messageText(std::string_view cLine) {
  QString cText = qtDisplayText(cLine);
  // CR LF pairs become single line feeds first, so that the loop below can strip the trailing
  // ones. Otherwise the closing CR LF of the description would leave an empty line in the label.
  cText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  while (cText.endsWith(u'\n'))
    cText.chop(1);
  return cText;
}

QString shownText(std::string_view cBytes) {
  return qtDisplayText(cBytes);
}

}  // namespace

// Quit is present in every row, and its place depends on its neighbours: 195 in the middle when it
// stands alone or between both others, 82 when it shares the row with one. In the two-button rows
// it is not the default button.
ChoiceLayout choiceLayout(bool lCanRetry, bool lCanDefault) {
  // Positions of the layout rule; the half pixels of the two-button rows drop.
  if (lCanRetry && lCanDefault) return {45, 195, 345, true};
  if (lCanRetry) return {307, 82, std::nullopt, false};
  if (lCanDefault) return {std::nullopt, 82, 300, false};
  return {std::nullopt, 195, std::nullopt, true};
}

// The image is kept by reference and drawn on each paint, so it must outlive the dialog. The
// report path is folder and name joined with nothing between them, so the folder has to bring its
// own separator.
ErrorDialog::ErrorDialog(const ErrorDialogContent& content, const QImage& logo)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      logo(logo),
      cReportPath(content.cReportFolder + content.cReportFileName) {
  setObjectName("errorDialog");
  setWindowTitle(QString::fromLatin1(kTitle));
  setFixedSize(kClientWidth, kClientHeight);

  auto* pMessage = new QLabel(messageText(content.cDescriptionLine), this);
  pMessage->setObjectName("messageLabel");
  pMessage->setTextFormat(Qt::PlainText);  // an '&' is shown, not taken as a mnemonic
  pMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  pMessage->setWordWrap(true);
  pMessage->setGeometry(kMessageRect);

  auto* pCaption = new QLabel(QStringLiteral("&Stack List"), this);
  pCaption->setObjectName("stackCaption");
  pCaption->move(kCaptionAt);

  auto* pStackList = new QListWidget(this);
  pStackList->setObjectName("stackList");
  pStackList->setGeometry(kStackListRect);
  pStackList->setSelectionMode(QAbstractItemView::SingleSelection);
  pStackList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pStackList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (const std::string& cLine : content.aStackLines)
    pStackList->addItem(shownText(cLine));
  // An empty list has no row to select.
  if (pStackList->count() > 0) pStackList->setCurrentRow(0);
  pCaption->setBuddy(pStackList);

  addChoiceButtons(content);

  QPushButton* pFile = addButton(
      "fileButton", "See " + shownText(content.cReportFileName) + " file", kFileButtonRect);
  connect(pFile, &QPushButton::clicked, this,
          [this] { guardEvent([this] { openInDefaultViewer(cReportPath); }); });
  // Must follow the last addButton call, since it measures the buttons that exist as children at
  // this moment. The caption is resized afterwards because its text size depends on the font
  // chosen here.
  fitFontToButtons();
  pCaption->adjustSize();
}

void ErrorDialog::fitFontToButtons() {
  // The layout is in fixed pixels, so the application's font is made smaller
  // until every button's caption fits its button.
  QFont font = this->font();
  const QList<QPushButton*> aButtons = findChildren<QPushButton*>();
  const auto fitsAll = [&aButtons](const QFontMetrics& metrics) {
    return std::all_of(aButtons.begin(), aButtons.end(), [&metrics](const QPushButton* pButton) {
      // The '&' marks the mnemonic and takes no width on screen, so it is left out of the
      // measurement.
      const QString cCaption = QString(pButton->text()).remove(u'&');
      return metrics.horizontalAdvance(cCaption) + kCaptionPadding <= pButton->width();
    });
  };
  // At each test the font already has nPixels, set by the round before. Starting at 12 with
  // captions that fit at 10, it tries 12, 11 and 10 and stops; at 8 it stops whether they fit or
  // not.
  for (int nPixels = QFontInfo(font).pixelSize();
       nPixels > kSmallestFontPixels && !fitsAll(QFontMetrics(font)); --nPixels)
    font.setPixelSize(nPixels - 1);
  setFont(font);
}

void ErrorDialog::addChoiceButtons(const ErrorDialogContent& content) {
  const ChoiceLayout layout = choiceLayout(content.lCanRetry, content.lCanDefault);
  const auto at = [](int nLeft) { return QRect(nLeft, kChoiceTop, kChoiceWidth, kChoiceHeight); };
  if (layout.nRetryLeft) {
    QPushButton* pRetry =
        addButton("retryButton", QStringLiteral("&Retry"), at(*layout.nRetryLeft));
    connect(pRetry, &QPushButton::clicked, this, [this] { choose(true); });
  }
  QPushButton* pQuit = addButton("quitButton", QStringLiteral("&Quit"), at(layout.nQuitLeft));
  pQuit->setDefault(layout.lQuitIsDefault);
  connect(pQuit, &QPushButton::clicked, this, [this] { choose(std::nullopt); });
  if (layout.nDefaultLeft) {
    QPushButton* pDefault =
        addButton("defaultButton", QStringLiteral("&Default"), at(*layout.nDefaultLeft));
    connect(pDefault, &QPushButton::clicked, this, [this] { choose(false); });
  }
}

QPushButton* ErrorDialog::addButton(const char* cObjectName, const QString& cCaption,
                                    QRect geometry) {
  auto* pButton = new QPushButton(cCaption, this);
  pButton->setObjectName(cObjectName);
  // Only a button made the default push button answers Enter; a focused one
  // does not take that role.
  pButton->setAutoDefault(false);
  pButton->setGeometry(geometry);
  return pButton;
}

// The choice is stored before done ends the dialog. Closing the window by its title bar does not
// pass through here, so lChoice stays empty, the same answer as Quit.
void ErrorDialog::choose(std::optional<bool> lNewChoice) {
  guardEvent([&] {
    lChoice = lNewChoice;
    done(lNewChoice ? QDialog::Accepted : QDialog::Rejected);
  });
}

void ErrorDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  guardEvent([this] {
    QPainter painter(this);
    painter.drawImage(QPoint(kLogoLeft, kLogoTop), logo);
  });
}

std::optional<bool> showErrorDialog(const ErrorDialogContent& content, const QImage& logo) {
  ErrorDialog dialog(content, logo);
  // Subtracting the dialog's own centre gives its top-left corner: a screen centre of (959, 519)
  // less (224, 174) puts it at (735, 345). Without a primary screen the position is left alone.
  if (const QScreen* pScreen = QGuiApplication::primaryScreen())
    dialog.move(pScreen->availableGeometry().center() - dialog.rect().center());
  // Declared after the dialog, so the count covers the modal loop but not the dialog's
  // construction, and falls before the dialog is destroyed.
  const RunningErrorDialog running;
  runModal(dialog);
  return dialog.choice();
}

bool errorDialogRunning() noexcept {
  return nRunningErrorDialogs > 0;
}

}  // namespace ws
