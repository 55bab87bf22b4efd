#include "platform/message_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QString>
#include <optional>

#include "platform/modal_loop.h"
#include "platform/window_title.h"

namespace ws {

namespace {

constexpr unsigned kButtonSetMask = 0xF;
constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kDefaultButtonMask = 0xF00;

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
  runModal(box);
  return idOf(box.standardButton(box.clickedButton()));
}

}  // namespace ws
