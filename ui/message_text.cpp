/*
 * Turns message-box arguments into byte strings: one function renders a single value by its type,
 * the other decides which argument becomes text and which caption.
 */
#include "ui/message_text.h"

#include "values/date.h"
#include "values/number_text.h"

namespace ws {

std::string messageDisplayText(const Value& uValue) {
  switch (uValue.type()) {
    case Value::Type::String:
      return std::string(uValue.str());
    case Value::Type::Nil:
      return "nil";
    case Value::Type::Logical:
      return uValue.asLogical() ? ".T." : ".F.";
    case Value::Type::Number:
      return numberText(uValue);
    case Value::Type::Date:
      return dateText(uValue.julian());
    case Value::Type::Map:
      return "Hash";
    case Value::Type::Block:
      return "Code Block";
    case Value::Type::Object:
      return "Object";
    case Value::Type::Array:
      return "Array";
    // Catches types without a case above, so the box still opens with a text.
    default:
      return "ValtoChar not suported type yet";
  }
}

MessageBoxTexts messageBoxTexts(std::span<const Value> aArgs, std::string_view cDefaultCaption) {
  MessageBoxTexts texts;
  if (!aArgs.empty()) texts.cText = messageDisplayText(aArgs[0]);
  // With three arguments the second and third are both ignored. A nil given as the second of two
  // is still a caption and shows as "nil".
  texts.cCaption = aArgs.size() == 2 ? messageDisplayText(aArgs[1]) : std::string(cDefaultCaption);
  return texts;
}

}  // namespace ws
