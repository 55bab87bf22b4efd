#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>
#include <optional>

#include "platform/modal_loop.h"
#include "platform/window_title.h"

namespace ws {

namespace {

constexpr unsigned kButtonSetMask = 0xF;
constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kDefaultButtonMask = 0xF00;
// Room a title bar takes besides the caption: the window icon and the
// close, minimise and maximise buttons of the common window managers.
constexpr int kTitleBarControls = 130;

std::optional<QMessageBox::StandardButtons> buttonsOf(unsigned nStyle) {
  switch (nStyle & kButtonSetMask) {
    case kMbOk:
      return QMessageBox::Ok;
    case kMbYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    default:
      return std::nullopt;
  }
}

std::optional<QMessageBox::Icon> iconOf(unsigned nStyle) {
  switch (nStyle & kIconMask) {
    case 0:
      return QMessageBox::NoIcon;
    case kMbIconError:
      return QMessageBox::Critical;
    case kMbIconQuestion:
      return QMessageBox::Question;
    case kMbIconWarning:
      return QMessageBox::Warning;
    case kMbIconInformation:
      return QMessageBox::Information;
    default:
      return std::nullopt;
  }
}

// The flags count the default button from the first; one past the last
// button falls back to the first, as the system box does.
QMessageBox::StandardButton defaultButtonOf(unsigned nStyle, QMessageBox::StandardButtons buttons) {
  const unsigned nIndex = (nStyle & kDefaultButtonMask) >> 8;
  if (buttons == (QMessageBox::Yes | QMessageBox::No))
    return nIndex == 1 ? QMessageBox::No : QMessageBox::Yes;
  return QMessageBox::Ok;
}

int idOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return kIdOk;
    case QMessageBox::Yes:
      return kIdYes;
    case QMessageBox::No:
      return kIdNo;
    default:
      return 0;
  }
}

QString literalTitle(std::u16string_view cCaption) {
  return literalWindowTitle(
      QString::fromUtf16(cCaption.data(), static_cast<qsizetype>(cCaption.size())));
}

// A Yes/No box must be answered with a button: Qt would take Esc as No.
class EscapeSwallower : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      return true;
    return QObject::eventFilter(watched, event);
  }
};

// A box is at least as wide as its caption in a bold title font, so that a
// window manager never has to cut it. Qt sizes the box from its layout, so
// the width is asked through a spacer there.
void fitCaption(QMessageBox& box) {
  auto* pLayout = qobject_cast<QGridLayout*>(box.layout());
  if (!pLayout) return;
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  const int nCaption =
      QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarControls;
  pLayout->addItem(new QSpacerItem(nCaption, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                   pLayout->rowCount(), 0, 1, pLayout->columnCount());
}

}  // namespace

QWidget* activeWindow() {
  return QApplication::activeWindow();
}

int messageBoxEx(QWidget* pOwner, std::u16string_view cText, std::u16string_view cCaption,
                 unsigned nStyle) {
  const auto buttons = buttonsOf(nStyle);
  const auto icon = iconOf(nStyle);
  if (!buttons || !icon) return 0;

  QMessageBox box(*icon, literalTitle(cCaption),
                  QString::fromUtf16(cText.data(), static_cast<qsizetype>(cText.size())), *buttons,
                  pOwner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButtonOf(nStyle, *buttons));
  if (pOwner) box.setWindowModality(Qt::WindowModal);
  EscapeSwallower escape;
  if (*buttons == (QMessageBox::Yes | QMessageBox::No)) box.installEventFilter(&escape);
  fitCaption(box);
  runModal(box);
  return idOf(box.standardButton(box.clickedButton()));
}

}  // namespace ws
