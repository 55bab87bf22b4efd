/*
 * Checks the conversions between the program's Value and automation's Variant in both directions.
 * variantFromValue prepares arguments: it picks the variant type from the value and turns byte
 * strings into UTF-16. valueFromVariant reads results: it follows references, turns text into
 * UTF-8 and hands a returned object to a callback that wraps it. Types with no counterpart become
 * VT_EMPTY on the way out and nil on the way back, without an error.
 */
#include "automation/automation_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "automation/automation_object.h"

namespace ws {
namespace {

class Nothing final : public DispatchObject {};

// A program object standing for an automation object.
class Holder final : public AutomationObject {
 public:
  explicit Holder(Ref<Dispatch> pObject) : pHeld(std::move(pObject)) {}
  std::string className() const override { return "HOLDER"; }
  // Returns a new Ref to the held object, so a caller owns a reference of its own besides the
  // holder's.
  Ref<Dispatch> dispatch() const override { return pHeld; }
  Ref<Dispatch> pHeld;
};

// An Object that is not an AutomationObject, so it has no dispatch to pass and must convert to
// VT_EMPTY.
class Plain final : public Object {
 public:
  std::string className() const override { return "PLAIN"; }
};

// Serves as the wrapping callback of valueFromVariant, and also builds wrapped arguments directly.
Value wrapInHolder(Ref<Dispatch> pObject) {
  return Value::object(makeRef<Holder>(std::move(pObject)));
}

TEST(VariantFromValue, eachArgumentTypeGetsItsVariantType) {
  struct Case {
    Value uValue;
    std::uint16_t vt;
  };
  // Integers take VT_I4 while they fit in 32 bits: 2147483647 and -2147483648 still do, while
  // 2147483648 and -2147483649, one step beyond, need VT_I8.
  const Case cases[] = {
      {Value(), VT_EMPTY},
      {Value::string("abc"), VT_BSTR},
      {Value::logical(true), VT_BOOL},
      {Value::integer(0), VT_I4},
      {Value::integer(std::numeric_limits<std::int32_t>::max()), VT_I4},
      {Value::integer(std::numeric_limits<std::int32_t>::min()), VT_I4},
      {Value::integer(std::int64_t{1} << 31), VT_I8},
      {Value::integer(-(std::int64_t{1} << 31) - 1), VT_I8},
      {Value::floating(1.5), VT_R8},
      {Value::date(2451545), VT_EMPTY},
      {Value::array(), VT_EMPTY},
      {Value::map(), VT_EMPTY},
      {Value::object(makeRef<Plain>()), VT_EMPTY},
  };
  for (const Case& c : cases)
    EXPECT_EQ(variantFromValue(c.uValue).vt, c.vt) << c.uValue.typeLetter();
}

TEST(VariantFromValue, valuesArriveIntact) {
  // VARIANT_TRUE is -1, not 1, so a plain copy of a C++ bool would fail here.
  EXPECT_EQ(variantFromValue(Value::logical(true)).nInt, VARIANT_TRUE);
  EXPECT_EQ(variantFromValue(Value::logical(false)).nInt, VARIANT_FALSE);
  EXPECT_EQ(variantFromValue(Value::integer(-42)).nInt, -42);
  // Cutting this value to 32 bits would leave 0, so the check shows that the whole 64-bit number
  // arrives.
  EXPECT_EQ(variantFromValue(Value::integer(std::int64_t{1} << 40)).nInt, std::int64_t{1} << 40);
  EXPECT_EQ(variantFromValue(Value::floating(-2.25)).nReal, -2.25);
}

TEST(VariantFromValue, utf8StringsGoToUtf16_otherBytesByWindows1252) {
  // One malformed sequence sends the whole string to Windows-1252. In the fourth row F1 announces
  // four bytes but a space follows the third, so 80 is read as the euro sign. C0 AF is an overlong
  // form of the slash and must not be decoded as one. Some literals are split because a hex escape
  // would otherwise swallow a following letter such as the a.
  const std::pair<std::string, std::u16string> cases[] = {
      {"plain", u"plain"},
      {"Pe\xC3\xB1"
       "a\xE2\x82\xAC",
       u"Pe\u00F1a\u20AC"},                 // well-formed UTF-8
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // beyond the BMP: a pair
      // Not UTF-8 (an overlong form among them): read as the windows read
      // them, in Windows-1252.
      {"A\xF1\x80\xB0 z", u"A\u00F1\u20AC\u00B0 z"},
      {"\xC0\xAF", u"\u00C0\u00AF"},
  };
  for (const auto& [cBytes, cWide] : cases)
    EXPECT_EQ(variantFromValue(Value::string(cBytes)).bstrVal, cWide) << cBytes;
}

TEST(VariantFromValue, automationObjectPassesItsObjectWithAReferenceAdded) {
  const Ref<Dispatch> pObject(new Nothing());
  const Value uWrapper = wrapInHolder(pObject);
  // Counted after the wrapper exists, so its reference is already included and the difference of
  // one belongs to the variant alone. Clearing the variant must give exactly that one back.
  const std::uint32_t nBefore = pObject->refCount();
  Variant vArg = variantFromValue(uWrapper);
  EXPECT_EQ(vArg.vt, VT_DISPATCH);
  EXPECT_EQ(vArg.pdispVal, pObject);
  EXPECT_EQ(pObject->refCount(), nBefore + 1);
  vArg.clear();
  EXPECT_EQ(pObject->refCount(), nBefore);
}

TEST(ValueFromVariant, eachResultTypeGetsItsValue) {
  struct Case {
    Variant vResult;
    Value uExpected;
  };
  // The digits 12345 with scale 2 and the sign set stand for -123.45.
  Decimal decimal;
  decimal.nLow = 12345;
  decimal.nScale = 2;
  decimal.lNegative = true;
  // Currency counts ten-thousandths, so 123456 becomes 12.3456. Unsigned 32-bit values such as
  // 4000000000 must stay positive. A VT_UI8 holding -1 has all 64 bits set, which is
  // 18446744073709551615 and too large for a signed integer, so it becomes floating; 77 fits and
  // stays an integer.
  const Case cases[] = {
      {Variant(), Value()},
      {Variant::ofNull(), Value()},
      {Variant::ofBool(true), Value::logical(true)},
      {Variant::ofBool(false), Value::logical(false)},
      {Variant::ofInteger(VT_I1, -5), Value::integer(-5)},
      {Variant::ofInteger(VT_UI1, 250), Value::integer(250)},
      {Variant::ofInteger(VT_I2, -30000), Value::integer(-30000)},
      {Variant::ofInteger(VT_UI2, 65000), Value::integer(65000)},
      {Variant::ofInteger(VT_I4, -7), Value::integer(-7)},
      {Variant::ofInteger(VT_INT, 9), Value::integer(9)},
      {Variant::ofInteger(VT_UI4, 4000000000), Value::integer(4000000000)},
      {Variant::ofInteger(VT_UINT, 4000000000), Value::integer(4000000000)},
      {Variant::ofInteger(VT_I8, std::int64_t{-1} << 40), Value::integer(std::int64_t{-1} << 40)},
      {Variant::ofInteger(VT_UI8, 77), Value::integer(77)},
      {Variant::ofInteger(VT_UI8, -1), Value::floating(18446744073709551615.0)},
      {Variant::ofReal(VT_R4, 0.5), Value::floating(0.5)},
      {Variant::ofReal(VT_R8, -1.25), Value::floating(-1.25)},
      {Variant::ofCurrency(123456), Value::floating(12.3456)},
      {Variant::ofDecimal(decimal), Value::floating(-123.45)},
      {Variant::ofReal(VT_DATE, 36526.0), Value()},
      {Variant::ofInteger(VT_ERROR, E_FAIL), Value()},
  };
  for (const Case& c : cases) {
    const Value uResult = valueFromVariant(c.vResult, wrapInHolder);
    EXPECT_EQ(uResult.typeLetter(), c.uExpected.typeLetter()) << "vt " << c.vResult.vt;
    // Numbers are compared with a small tolerance because scaled values may round, and then by
    // kind, so an integer that came back as floating is still caught.
    if (uResult.isNumber()) {
      EXPECT_DOUBLE_EQ(uResult.asDouble(), c.uExpected.asDouble()) << "vt " << c.vResult.vt;
      EXPECT_EQ(uResult.isInteger(), c.uExpected.isInteger()) << "vt " << c.vResult.vt;
    } else {
      EXPECT_EQ(uResult, c.uExpected) << "vt " << c.vResult.vt;
    }
  }
}

TEST(ValueFromVariant, textBecomesUtf8_aLoneSurrogateTheReplacementCharacter) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"plain", "plain"},
      {u"", ""},
      {u"\u00F1and\u00FA",
       "\xC3\xB1"
       "and\xC3\xBA"},
      {u"\u20AC\u4E2D", "\xE2\x82\xAC\xE4\xB8\xAD"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t(0xD800)) + u"x",
       "\xEF\xBF\xBD"
       "x"},
  };
  for (const auto& [cWide, cBytes] : cases)
    EXPECT_EQ(valueFromVariant(Variant::ofBstr(cWide), wrapInHolder), Value::string(cBytes));
}

TEST(ValueFromVariant, byReferenceResultIsReadThrough) {
  const Variant vText = Variant::ofBstr(u"far");
  const Variant vRef = Variant::byRef(vText);
  const Variant vRefToRef = Variant::byRef(vRef, true);
  EXPECT_EQ(valueFromVariant(vRefToRef, wrapInHolder), Value::string("far"));
  Variant vDangling;
  // Only the type is set, so the variant claims to be a reference but refers to nothing; the
  // result must be nil.
  vDangling.vt = VT_BYREF | VT_BSTR;
  EXPECT_TRUE(valueFromVariant(vDangling, wrapInHolder).isNil());
}

TEST(ValueFromVariant, returnedObjectIsWrappedAndNullObjectIsNil) {
  const Ref<Dispatch> pObject(new Nothing());
  const Value uResult = valueFromVariant(Variant::ofDispatch(pObject), wrapInHolder);
  ASSERT_TRUE(uResult.isObject());
  // The cast holds because wrapInHolder makes nothing but Holder objects, and the assertion above
  // stops the test if no object came back.
  EXPECT_EQ(static_cast<const Holder&>(uResult.objectRef()).pHeld, pObject);
  // A null object must not reach the caller as a wrapper around nothing, so nil is the one thing
  // to test for.
  EXPECT_TRUE(valueFromVariant(Variant::ofDispatch({}), wrapInHolder).isNil());
}

}  // namespace
}  // namespace ws
