#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "automation/automation_value.h"
#include "values/value.h"

namespace ws {

// Prefixes of the data members: c string, h handle (an owned object reference).

// A program object around one automation object: the object reference is
// held for the wrapper's life and released with it, and every member the
// wrapper does not define itself is forwarded to the object by name.
class win_oleAuto : public AutomationObject {
 public:
  explicit win_oleAuto(Ref<Dispatch> pObject);

  std::string className() const override { return "WIN_OLEAUTO"; }
  // "__hObj" gives the object reference as a pointer value.
  std::optional<Value> dataMember(std::string_view cName) const override;
  Ref<Dispatch> dispatch() const override { return hObj; }

  // Calls the object's member of that name (sent in upper case, as the
  // program stores its names) with positional arguments and gives its
  // result. A failure is raised: "No exported method" when the object has no
  // such member, the object's own description or "Argument error" when the
  // call fails. Arguments at the positions in aSecretAt (0-based) are left
  // out of the failure record and the call frame: credentials never reach a
  // report.
  Value call(std::string_view cMember, std::span<const Value> aArgs = {},
             std::initializer_list<std::size_t> aSecretAt = {});

 protected:
  // A result that is an automation object becomes a wrapper of the same class.
  virtual Value wrapSameClass(Ref<Dispatch> pObject) const;

  // The `__hObj` member; its C++ name avoids the double underscore, which the
  // language keeps for itself.
  Ref<Dispatch> hObj;
};

// The wrapper that CREATEOBJECT makes from a ProgID or a "{class id}" text.
class TOleAuto final : public win_oleAuto {
 public:
  std::string className() const override { return "TOLEAUTO"; }
  // "cClassName" besides the base's members.
  std::optional<Value> dataMember(std::string_view cName) const override;

  // The creation operation (TOLEAUTO:NEW): the wrapper as an "O" value, or,
  // when no object can be made, whatever the error handler substitutes.
  static Value New(std::string_view cProgId);

  std::string cClassName;  // the ProgID the object was created from

 private:
  TOleAuto(Ref<Dispatch> pObject, std::string cProgId);
  Value wrapSameClass(Ref<Dispatch> pObject) const override;
};

// Creates an automation object by ProgID ("MSXML2.XMLHTTP") or class id text.
Value CREATEOBJECT(std::string_view cProgId);

}  // namespace ws
