/*
 * Builds a one-field dialog on the stack, runs it modally and converts the entry to bytes, so all
 * its widgets are gone on return.
 */
#include "ui/input_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/message_box.h"
#include "platform/modal_loop.h"
#include "platform/window_title.h"
#include "ui/display_text.h"

namespace ws {

namespace {

constexpr int kFieldCharacters = 50;  // visible width; the field scrolls beyond it

}  // namespace

std::optional<std::string> inputBox(QWidget* pOwner, std::string_view cTitle,
                                    std::string_view cPrompt, int nMaxLength) {
  QDialog dialog(pOwner ? pOwner : activeWindow());
  dialog.setObjectName(QStringLiteral("inputBox"));
  setLiteralWindowTitle(dialog, qtDisplayText(cTitle));
  auto* pLayout = new QVBoxLayout(&dialog);
  auto* pPrompt = new QLabel(qtDisplayText(cPrompt), &dialog);
  // Keeps a prompt containing tags from being rendered as rich text.
  pPrompt->setTextFormat(Qt::PlainText);
  auto* pField = new QLineEdit(&dialog);
  pField->setObjectName(QStringLiteral("field"));
  // The limit counts UTF-16 units, not bytes: ten "é" fit a limit of 10 but come back as 20 bytes.
  pField->setMaxLength(nMaxLength);
  pField->setMinimumWidth(pField->fontMetrics().averageCharWidth() * kFieldCharacters);
  // With a buddy set, an ampersand in the prompt marks a shortcut key that jumps to the field.
  pPrompt->setBuddy(pField);
  auto* pButtons = new QDialogButtonBox(&dialog);
  QPushButton* pOk = pButtons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
  pButtons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  pOk->setDefault(true);
  QObject::connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  pLayout->addWidget(pPrompt);
  pLayout->addWidget(pField);
  pLayout->addWidget(pButtons);
  pField->setFocus();

  // Ok on an empty field gives an empty string, which callers can tell from the nullopt of a
  // cancelled dialog.
  if (runModal(dialog) != QDialog::Accepted) return std::nullopt;
  return utf8Bytes(pField->text());
}

}  // namespace ws
