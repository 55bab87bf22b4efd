/*
 * Shows one row as a modal form and turns the edited texts back into Values. Each field's present
 * Value decides how its text is parsed on Save; the first text that does not parse stops the pass
 * with an alert and leaves the dialog open. Only when every field has its Value is the dialog
 * accepted and the list returned, in the order of the fields.
 */
#include "browser/record_editor.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/event_guard.h"
#include "platform/message_box.h"
#include "platform/modal_loop.h"
#include "platform/window_title.h"
#include "ui/display_text.h"
#include "ui/message_box.h"
#include "values/ascii_case.h"
#include "values/date.h"

namespace ws {

namespace {

std::optional<Value> numberFromText(const std::string& cText) {
  // A cleared number field means 0.
  if (cText.empty()) return Value::integer(0);
  const auto nPoint = cText.find('.');
  if (nPoint == std::string::npos) {
    std::int64_t nValue = 0;
    const auto result = std::from_chars(cText.data(), cText.data() + cText.size(), nValue);
    // The whole text must be used up: 12a stops at the a and is refused, as is a number beyond 64
    // bits.
    if (result.ec != std::errc() || result.ptr != cText.data() + cText.size()) return std::nullopt;
    return Value::integer(nValue);
  }
  double nValue = 0;
  const auto result =
      std::from_chars(cText.data(), cText.data() + cText.size(), nValue, std::chars_format::fixed);
  if (result.ec != std::errc() || result.ptr != cText.data() + cText.size()) return std::nullopt;
  // The decimals are those typed: 12.50 has 5 characters with the point at index 2, so 5 - 2 - 1 =
  // 2.
  return Value::floating(nValue, static_cast<int>(cText.size() - nPoint - 1));
}

std::optional<Value> logicalFromText(const std::string& cText) {
  const std::string cUpper = asciiUpperCase(cText);
  if (cUpper == ".T." || cUpper == "T" || cUpper == "TRUE" || cUpper == "Y")
    return Value::logical(true);
  if (cUpper == ".F." || cUpper == "F" || cUpper == "FALSE" || cUpper == "N")
    return Value::logical(false);
  return std::nullopt;
}

std::optional<Value> dateFromText(const std::string& cText) {
  // A cleared date field, even with its slashes left in, is the empty date.
  if (cText.empty() || cText.find_first_not_of(" /") == std::string::npos) return Value::date(0);
  int nYear = 0, nMonth = 0, nDay = 0, nUsed = 0;
  // %n stores how many characters were read, so leftover text is refused: 03/15/2024 matches the
  // second form only up to 03/15/20, which is 8 of its 10 characters.
  if (std::sscanf(cText.c_str(), "%4d-%2d-%2d%n", &nYear, &nMonth, &nDay, &nUsed) == 3 &&
      nUsed == static_cast<int>(cText.size())) {
  } else if (std::sscanf(cText.c_str(), "%2d/%2d/%2d%n", &nMonth, &nDay, &nYear, &nUsed) == 3 &&
             nUsed == static_cast<int>(cText.size())) {
    nYear += 1900;  // two-digit years count from 1900
  } else {
    return std::nullopt;
  }
  const std::int32_t nJulian = julianFromDate(nYear, nMonth, nDay);
  const CalendarDate back = dateFromJulian(nJulian);
  // Going to a day number and back exposes a day the calendar lacks: 2023-02-30 cannot come back
  // as itself.
  if (back.nYear != nYear || back.nMonth != nMonth || back.nDay != nDay) return std::nullopt;
  return Value::date(nJulian);
}

bool isScalar(const Value& uValue) {
  switch (uValue.type()) {
    case Value::Type::Nil:
    case Value::Type::Logical:
    case Value::Type::Number:
    case Value::Type::Date:
    case Value::Type::String:
      return true;
    // Timestamps and containers have no parser for their text here, so their fields stay
    // read-only.
    default:
      return false;
  }
}

QString fieldText(const std::string& cText) {
  QString cShown = qtDisplayText(cText);
  cShown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  return cShown;
}

}  // namespace

std::optional<Value> valueFromEditText(const std::string& cText, const Value& uOld) {
  const std::string cTrimmed = trimmedBlanks(cText);
  switch (uOld.type()) {
    case Value::Type::Number:
      return numberFromText(cTrimmed);
    case Value::Type::Logical:
      return logicalFromText(cTrimmed);
    case Value::Type::Date:
      return dateFromText(cTrimmed);
    default:
      // Strings keep the blanks the user typed; only the parsed types use the trimmed text.
      return Value::string(cText);
  }
}

std::optional<std::vector<Value>> editRecord(QWidget* pOwner, const std::string& cTitle,
                                             const std::vector<RecordField>& aFields) {
  QDialog dialog(pOwner ? pOwner : activeWindow());
  dialog.setObjectName(QStringLiteral("recordEditor"));
  setLiteralWindowTitle(dialog, qtDisplayText(cTitle));
  auto* pForm = new QFormLayout(&dialog);
  std::vector<QLineEdit*> aEdits;
  for (const RecordField& field : aFields) {
    auto* pEdit = new QLineEdit(fieldText(field.cell.cText), &dialog);
    pEdit->setReadOnly(!field.lEditable || !isScalar(field.cell.uValue));
    pEdit->setCursorPosition(0);
    auto* pLabel = new QLabel(qtDisplayText(field.cHeader), &dialog);
    // Otherwise a header that holds markup could be rendered as rich text.
    pLabel->setTextFormat(Qt::PlainText);
    pForm->addRow(pLabel, pEdit);
    aEdits.push_back(pEdit);
  }
  auto* pButtons = new QDialogButtonBox(&dialog);
  pButtons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole)->setDefault(true);
  pButtons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  pForm->addRow(pButtons);

  std::vector<Value> aValues;
  QObject::connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(pButtons, &QDialogButtonBox::accepted, &dialog, [&] {
    guardEvent([&] {
      // A refused Save leaves the Values of the fields before the bad one in the list, so each
      // attempt starts empty.
      aValues.clear();
      for (std::size_t i = 0; i < aFields.size(); ++i) {
        const Value& uOld = aFields[i].cell.uValue;
        if (aEdits[i]->isReadOnly()) {
          // The old Value itself goes back, not its display text, so its type and content survive.
          aValues.push_back(uOld);
          continue;
        }
        const auto uNew = valueFromEditText(utf8Bytes(aEdits[i]->text()), uOld);
        if (!uNew) {
          MSGALERT({Value::string("Invalid value for " + aFields[i].cHeader)});
          aEdits[i]->setFocus();
          return;
        }
        aValues.push_back(*uNew);
      }
      dialog.accept();
    });
  });
  if (runModal(dialog) != QDialog::Accepted) return std::nullopt;
  return aValues;
}

}  // namespace ws
