/*
 * Converts between program values and the variants of automation calls. On the way out the value's
 * type and size choose the variant type. On the way back references are followed first, then text,
 * logicals and objects are handled directly and the rest goes to numberFromVariant. What has no
 * counterpart becomes an empty variant or nil.
 */
#include "automation/automation_value.h"

#include <cstdint>
#include <limits>

#include "values/text_encoding.h"

namespace ws {

namespace {

bool fitsInt32(std::int64_t nValue) noexcept {
  return nValue >= std::numeric_limits<std::int32_t>::min() &&
         nValue <= std::numeric_limits<std::int32_t>::max();
}

// The casts keep just the bits of the tagged width and read them with its sign: an nInt of 255
// gives -1 under VT_I1 and 255 under VT_UI1.
Value numberFromVariant(const Variant& variant) {
  switch (variant.vt) {
    case VT_I1:
      return Value::integer(static_cast<std::int8_t>(variant.nInt));
    case VT_I2:
      return Value::integer(static_cast<std::int16_t>(variant.nInt));
    case VT_I4:
    case VT_INT:
      return Value::integer(static_cast<std::int32_t>(variant.nInt));
    case VT_I8:
      return Value::integer(variant.nInt);
    case VT_UI1:
      return Value::integer(static_cast<std::uint8_t>(variant.nInt));
    case VT_UI2:
      return Value::integer(static_cast<std::uint16_t>(variant.nInt));
    case VT_UI4:
    case VT_UINT:
      return Value::integer(static_cast<std::uint32_t>(variant.nInt));
    case VT_UI8: {
      // Above the signed range the number keeps its magnitude as a floating value.
      const auto nUnsigned = static_cast<std::uint64_t>(variant.nInt);
      // A negative nInt means the top bit is set, so the value is 2^63 or more. An nInt of -1
      // stands for 2^64 - 1 and becomes about 1.8e19, with the low digits rounded.
      if (variant.nInt >= 0) return Value::integer(variant.nInt);
      return Value::floating(static_cast<double>(nUnsigned));
    }
    case VT_R4:
    case VT_R8:
      return Value::floating(variant.nReal);
    case VT_CY:
      // An nInt of 12345 gives 1.2345.
      return Value::floating(static_cast<double>(variant.nInt) / 10000.0);
    case VT_DECIMAL:
      return Value::floating(variant.decVal.toDouble());
    // VT_DATE and VT_ERROR end here too and give nil.
    default:
      return {};
  }
}

}  // namespace

Variant variantFromValue(const Value& uValue) {
  switch (uValue.type()) {
    case Value::Type::String:
      // Program texts are UTF-8; bytes that are not well-formed UTF-8 are
      // read as the windows read them rather than turning into U+FFFD.
      return Variant::ofBstr(displayText(uValue.str()));
    case Value::Type::Logical:
      return Variant::ofBool(uValue.asLogical());
    case Value::Type::Number:
      if (!uValue.isInteger()) return Variant::ofReal(VT_R8, uValue.asDouble());
      // 2147483647 still travels as VT_I4; 2147483648 needs VT_I8.
      if (fitsInt32(uValue.asInt64())) return Variant::ofInteger(VT_I4, uValue.asInt64());
      return Variant::ofInteger(VT_I8, uValue.asInt64());
    case Value::Type::Object:
      if (const auto* pWrapper = dynamic_cast<const AutomationObject*>(&uValue.objectRef()))
        return Variant::ofDispatch(pWrapper->dispatch());
      return {};
    default:
      return {};
  }
}

Value valueFromVariant(const Variant& vResult, const DispatchWrapper& wrapDispatch) {
  const Variant& variant = vResult.readThrough();
  switch (variant.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return {};
    case VT_BSTR:
      // The UTF-8 form wins when it is present, and bstrVal is then not looked at.
      if (variant.uUtf8Text.isString()) return variant.uUtf8Text;
      return Value::string(utf8FromUtf16(variant.bstrVal));
    case VT_BOOL:
      // Any nonzero value counts as true, not just VARIANT_TRUE.
      return Value::logical(variant.nInt != VARIANT_FALSE);
    case VT_DISPATCH:
      // Calling an empty std::function would throw, so a missing wrapper gives nil.
      if (!variant.pdispVal || !wrapDispatch) return {};
      return wrapDispatch(variant.pdispVal);
    default:
      return numberFromVariant(variant);
  }
}

}  // namespace ws
