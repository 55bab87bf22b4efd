#pragma once

#include <span>
#include <string>
#include <string_view>

#include "values/value.h"

namespace ws {

// The text and caption of one message-box call, as byte strings.
struct MessageBoxTexts {
  std::string cText;
  std::string cCaption;
};

// What a message box shows for an argument: a text as it is, any other value
// as its display text ("nil", ".T.", a right-aligned number, "Hash", ...).
std::string messageDisplayText(const Value& uValue);

// Text and caption by the argument count: the text comes from the first
// argument (empty when there is none), the caption from the second only when
// exactly two are given, otherwise it is the default caption.
MessageBoxTexts messageBoxTexts(std::span<const Value> aArgs, std::string_view cDefaultCaption);

}  // namespace ws
