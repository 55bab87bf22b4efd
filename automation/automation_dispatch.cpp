/*
 * Makes and reads the variants that carry arguments and results, and fills in exception details.
 * Each factory sets vt together with the field that type uses, if it has one, so vt tells which
 * field to read. Text has two stores and references can be chained; bstrText and readThrough hide
 * both from the reader.
 */
#include "automation/automation_dispatch.h"

#include <cmath>
#include <utility>

#include "values/text_encoding.h"

namespace ws {

double Decimal::toDouble() const noexcept {
  // The integer is nHigh * 2^64 + nLow, then scaled: nLow 12345 with nScale 2 gives 123.45. A
  // double keeps about 15 to 17 digits, so longer values are rounded.
  const double nMagnitude = std::ldexp(static_cast<double>(nHigh), 64) + static_cast<double>(nLow);
  const double nValue = nMagnitude / std::pow(10.0, nScale);
  return lNegative ? -nValue : nValue;
}

Variant Variant::ofNull() {
  Variant variant;
  variant.vt = VT_NULL;
  return variant;
}

Variant Variant::ofBool(bool lValue) {
  Variant variant;
  variant.vt = VT_BOOL;
  variant.nInt = lValue ? VARIANT_TRUE : VARIANT_FALSE;
  return variant;
}

Variant Variant::ofInteger(VarType eType, std::int64_t nValue) {
  Variant variant;
  variant.vt = eType;
  variant.nInt = nValue;
  return variant;
}

Variant Variant::ofReal(VarType eType, double nValue) {
  Variant variant;
  variant.vt = eType;
  variant.nReal = nValue;
  return variant;
}

// Currency is a count of ten-thousandths: 12.5 is passed as 125000.
Variant Variant::ofCurrency(std::int64_t nTenThousandths) {
  return ofInteger(VT_CY, nTenThousandths);
}

Variant Variant::ofDecimal(const Decimal& decimal) {
  Variant variant;
  variant.vt = VT_DECIMAL;
  variant.decVal = decimal;
  return variant;
}

Variant Variant::ofBstr(std::u16string cText) {
  Variant variant;
  variant.vt = VT_BSTR;
  variant.bstrVal = std::move(cText);
  return variant;
}

Variant Variant::ofUtf8Text(Value uText) {
  Variant variant;
  variant.vt = VT_BSTR;
  // The text stays UTF-8 and bstrVal stays empty; bstrText converts it on each call.
  variant.uUtf8Text = std::move(uText);
  return variant;
}

std::u16string Variant::bstrText() const {
  return uUtf8Text.isString() ? utf16FromUtf8(uUtf8Text.str()) : bstrVal;
}

Variant Variant::ofDispatch(Ref<Dispatch> pDispatch) {
  Variant variant;
  variant.vt = VT_DISPATCH;
  variant.pdispVal = std::move(pDispatch);
  return variant;
}

Variant Variant::byRef(const Variant& target, bool byVariant) {
  Variant variant;
  variant.vt = VT_BYREF | (byVariant ? VT_VARIANT : (target.vt & ~VT_BYREF));
  // Only the address is kept, so target must outlive the variant.
  variant.pvarRef = &target;
  return variant;
}

const Variant& Variant::readThrough() const noexcept {
  static const Variant kEmpty;
  const Variant* pAt = this;
  // A chain longer than a handful is a cycle made by mistake, not data.
  for (int nHops = 0; pAt->vt & VT_BYREF; ++nHops) {
    // Sixteen links are followed; a seventeenth, or a null one, gives the shared empty variant.
    if (!pAt->pvarRef || nHops == 16) return kEmpty;
    pAt = pAt->pvarRef;
  }
  return *pAt;
}

void Variant::clear() noexcept {
  *this = Variant();
}

HRESULT raiseException(ExcepInfo* pExcepInfo, HRESULT nStatus, std::u16string cSource,
                       std::u16string cDescription) {
  // Without a place for details the status itself is returned. Otherwise it moves to scode and the
  // caller gets DISP_E_EXCEPTION, which tells it to look there.
  if (!pExcepInfo) return nStatus;
  *pExcepInfo = ExcepInfo();
  pExcepInfo->scode = nStatus;
  pExcepInfo->bstrSource = std::move(cSource);
  pExcepInfo->bstrDescription = std::move(cDescription);
  return DISP_E_EXCEPTION;
}

}  // namespace ws
