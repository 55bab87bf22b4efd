#pragma once

#include <functional>

#include "automation/automation_dispatch.h"
#include "values/value.h"

namespace ws {

// A program object that stands for an automation object: passed as an
// argument it becomes a VT_DISPATCH holding that object.
class AutomationObject : public Object {
 public:
  virtual Ref<Dispatch> dispatch() const = 0;
};

// The argument form of a value: strings become VT_BSTR (code page 437 to
// UTF-16), logicals VT_BOOL, nil VT_EMPTY, whole numbers VT_I4 or, when they
// need 64 bits, VT_I8, floating numbers VT_R8, automation objects VT_DISPATCH.
// Values of other types have no argument form and become VT_EMPTY.
Variant variantFromValue(const Value& uValue);

// Turns an object returned by a call into a program value.
using DispatchWrapper = std::function<Value(Ref<Dispatch>)>;

// The program value of a result, read through references: VT_EMPTY and
// VT_NULL give nil, VT_BSTR a string (UTF-16 to code page 437), VT_BOOL a
// logical, the integer types whole numbers, VT_R4, VT_R8, VT_CY and
// VT_DECIMAL floating numbers, VT_DISPATCH what wrapDispatch makes of it (nil
// for a null object). Types without a program form give nil.
Value valueFromVariant(const Variant& vResult, const DispatchWrapper& wrapDispatch);

}  // namespace ws
