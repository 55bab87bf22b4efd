#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "automation/automation_status.h"
#include "values/ref_counted.h"
#include "values/value.h"

namespace ws {

// The late-bound calling convention of the automation layer: an object maps
// member names to ids and is invoked by id with positional arguments, each
// carried by a Variant. A failure inside the object comes back as
// DISP_E_EXCEPTION with the details in an ExcepInfo.

class Variant;
struct ExcepInfo;

using DISPID = std::int32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;

// Invoke flags; callers that do not know whether a member is a method or a
// property pass the first two together.
inline constexpr std::uint16_t DISPATCH_METHOD = 0x1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 0x4;

// An automation object reached through names and ids only.
class Dispatch : public RefCounted {
 public:
  // The id of a member; the name is compared without regard to letter case.
  // DISP_E_UNKNOWNNAME when the object has no such member.
  virtual HRESULT getIDsOfNames(std::u16string_view cName, DISPID& nDispId) = 0;
  // Calls a member. The arguments come last first, as they are laid out for
  // the call; there are no named arguments. pResult, pExcepInfo and puArgErr
  // may be null. On DISP_E_EXCEPTION the object has filled pExcepInfo; on
  // DISP_E_TYPEMISMATCH and DISP_E_PARAMNOTFOUND puArgErr holds the index
  // (in aArgsLastFirst) of the offending argument.
  virtual HRESULT invoke(DISPID nDispId, std::uint16_t wFlags,
                         std::span<const Variant> aArgsLastFirst, Variant* pResult,
                         ExcepInfo* pExcepInfo, unsigned* puArgErr) = 0;
};

// Variant types. VT_BYREF is a flag added to the type of the value read through.
enum VarType : std::uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_BYREF = 0x4000,
};

inline constexpr std::int64_t VARIANT_TRUE = -1;
inline constexpr std::int64_t VARIANT_FALSE = 0;

// A 96-bit unsigned integer scaled down by a power of ten, with a sign.
struct Decimal {
  std::uint8_t nScale = 0;  // 0 to 28
  bool lNegative = false;
  std::uint32_t nHigh = 0;
  std::uint64_t nLow = 0;

  double toDouble() const noexcept;
};

// One argument or result of an automation call: a type tag and the field
// that type uses.
class Variant {
 public:
  std::uint16_t vt = VT_EMPTY;
  // The integer types as their value (VT_UI8 as its bits), VT_BOOL as
  // VARIANT_TRUE or VARIANT_FALSE, VT_ERROR as its status, VT_CY in
  // ten-thousandths.
  std::int64_t nInt = 0;
  double nReal = 0;  // VT_R4, VT_R8, VT_DATE
  Decimal decVal;
  std::u16string bstrVal;
  // A VT_BSTR may hold its text as well-formed UTF-8 in a string value
  // instead of bstrVal: a large answer then reaches the program without two
  // conversions and a copy. bstrText() reads either form.
  Value uUtf8Text;
  Ref<Dispatch> pdispVal;  // holds one reference while set
  // With VT_BYREF: the variant the reference points at.
  const Variant* pvarRef = nullptr;

  static Variant ofNull();
  static Variant ofBool(bool lValue);
  static Variant ofInteger(VarType eType, std::int64_t nValue);
  static Variant ofReal(VarType eType, double nValue);
  static Variant ofCurrency(std::int64_t nTenThousandths);
  static Variant ofDecimal(const Decimal& decimal);
  static Variant ofBstr(std::u16string cText);
  // uText must be a string of well-formed UTF-8; it is shared, not copied.
  static Variant ofUtf8Text(Value uText);
  static Variant ofDispatch(Ref<Dispatch> pDispatch);
  // A reference to target, typed as target is (or VT_VARIANT when byVariant).
  static Variant byRef(const Variant& target, bool byVariant = false);

  // The text of a VT_BSTR in UTF-16, whichever form holds it.
  std::u16string bstrText() const;
  // The variant a by-reference chain ends at; this one when not by reference.
  const Variant& readThrough() const noexcept;
  // Back to VT_EMPTY, releasing a held object.
  void clear() noexcept;
};

// Details of a failure inside an automation object.
struct ExcepInfo {
  std::uint16_t wCode = 0;  // the object's own error code; 0 when scode says it
  std::u16string bstrSource;
  std::u16string bstrDescription;
  std::u16string bstrHelpFile;
  std::uint32_t dwHelpContext = 0;
  // Objects that fill the texts lazily set this; callers run it before reading.
  std::function<HRESULT(ExcepInfo&)> pfnDeferredFillIn;
  HRESULT scode = S_OK;
};

// Fills pExcepInfo (when given) and returns DISP_E_EXCEPTION; without an
// ExcepInfo to fill, the status itself is returned.
HRESULT raiseException(ExcepInfo* pExcepInfo, HRESULT nStatus, std::u16string cSource,
                       std::u16string cDescription);

}  // namespace ws
