/*
 * Each public function adds its default caption and style flags and hands over to showMessageBox,
 * which resolves the texts, converts them to UTF-16 and shows the box.
 */
#include "ui/message_box.h"

#include <span>

#include "platform/message_box.h"
#include "ui/message_text.h"
#include "values/text_encoding.h"

namespace ws {

namespace {

constexpr std::string_view kYesNoCaption = "Select an option";

// The routine every member runs; returns the id of the button chosen, 0 when
// the box failed.
int showMessageBox(std::initializer_list<Value> aArgs, std::string_view cDefaultCaption,
                   unsigned nStyle) {
  // The span borrows the caller's argument array, which lives until the call ends; the resulting
  // texts are copies.
  const MessageBoxTexts texts =
      messageBoxTexts(std::span<const Value>(aArgs.begin(), aArgs.size()), cDefaultCaption);
  return messageBoxEx(activeWindow(), displayText(texts.cText), displayText(texts.cCaption),
                      nStyle);
}

}  // namespace

Value MSGINFO(std::initializer_list<Value> aArgs) {
  showMessageBox(aArgs, "Information", kMbOk | kMbIconInformation);
  return Value();
}

Value MSGALERT(std::initializer_list<Value> aArgs) {
  showMessageBox(aArgs, "Alert", kMbOk | kMbIconWarning);
  return Value();
}

Value MSGSTOP(std::initializer_list<Value> aArgs) {
  showMessageBox(aArgs, "Stop", kMbOk | kMbIconError);
  return Value();
}

Value MSGYESNO(std::initializer_list<Value> aArgs) {
  // Comparing with the Yes id turns No and the failure value 0 alike into false.
  return Value::logical(showMessageBox(aArgs, kYesNoCaption, kMbYesNo | kMbIconQuestion) == kIdYes);
}

// The second button is No, so pressing Enter straight away answers false.
Value MSGNOYES(std::initializer_list<Value> aArgs) {
  return Value::logical(
      showMessageBox(aArgs, kYesNoCaption, kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes);
}

}  // namespace ws
