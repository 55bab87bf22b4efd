#pragma once

#include <initializer_list>

#include "values/value.h"

namespace ws {

// The message-box family: each shows a text under a caption with the member's
// icon and buttons, waits until the user closes it and returns. Which argument
// is the text and which the caption depends on how many are given, so the
// arguments arrive as a list; any kind of Value is accepted. The box is owned
// by the active window, if any, and runs in the program's modal loop. A box
// that ends without a button chosen answers false.
Value MSGINFO(std::initializer_list<Value> aArgs = {});   // nil
Value MSGALERT(std::initializer_list<Value> aArgs = {});  // nil
Value MSGSTOP(std::initializer_list<Value> aArgs = {});   // nil
Value MSGYESNO(std::initializer_list<Value> aArgs = {});  // logical, Yes is the default
Value MSGNOYES(std::initializer_list<Value> aArgs = {});  // logical, No is the default

}  // namespace ws
