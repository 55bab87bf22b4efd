/*
 * Checks the value type, its date conversions and its insertion-ordered map through small tables
 * and direct calls. Values are built by the static factories and then read back by type letter,
 * number format, bytes or container contents. Map tests go through the reference that mapRef()
 * gives, so the Value it came from has to stay alive as long as the reference is used. Sizes are
 * picked on both sides of a change in storage or look-up, such as 15 and 16 bytes for strings.
 */
#include "values/value.h"

#include <gtest/gtest.h>

#include "values/date.h"
#include "values/value_map.h"

namespace ws {
namespace {

TEST(Value, typeLettersCoverEveryKind) {
  struct Case {
    Value value;
    char letter;
  };
  // The letter tells the kind, not the storage: integers and doubles share 'N', short and long
  // strings share 'C', and a null pointer is still 'P', not 'U'.
  const Case cases[] = {
      {Value(), 'U'},
      {Value::logical(true), 'L'},
      {Value::integer(7), 'N'},
      {Value::floating(1.5, 1), 'N'},
      {Value::date(julianFromDate(2026, 1, 2)), 'D'},
      {Value::timestamp(julianFromDate(2026, 1, 2), 1000), 'T'},
      {Value::string("short"), 'C'},
      {Value::string(std::string(100, 'x')), 'C'},
      {Value::array(), 'A'},
      {Value::map(), 'H'},
      {makeBlock([](std::span<const Value>) { return Value(); }), 'B'},
      {Value::pointer(nullptr), 'P'},
      {Value::symbol("MAIN"), 'S'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value.typeLetter(), c.letter);
}

// Releasing a tree skips the values that share nothing (and frees arrays of
// them without visiting each): a scalar taken for shared costs a call per
// value, a shared one taken for plain would leak or be freed under a holder.
TEST(Value, onlyHeapStringsAndSharedInstancesAreNotPlain) {
  struct Case {
    Value value;
    bool lPlain;
  };
  // The string limit lies between 15 and 16 bytes. A symbol is not plain even at four bytes, and
  // neither is an array or a map with nothing in it.
  const Case cases[] = {
      {Value(), true},
      {Value::logical(false), true},
      {Value::integer(7), true},
      {Value::integer(INT64_MIN), true},
      {Value::floating(-0.5, 1), true},
      {Value::date(julianFromDate(2026, 1, 2)), true},
      {Value::timestamp(julianFromDate(2026, 1, 2), 1000), true},
      {Value::pointer(nullptr), true},
      {Value::string("fifteen bytes.."), true},
      {Value::string("sixteen bytes..."), false},
      {Value::symbol("MAIN"), false},
      {Value::array(), false},
      {Value::map(), false},
      {Value::emptyArrayWithoutBlock(), false},
      {Value::emptyMapWithoutBlock(), false},
      {makeBlock([](std::span<const Value>) { return Value(); }), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value.isPlain(), c.lPlain) << "type " << c.value.typeLetter();
}

TEST(Value, numbersKeepKindWidthAndDecimals) {
  struct Case {
    Value value;
    Value::NumberKind kind;
    int width;
    int decimals;
  };
  // Width changes from 10 to 20 at different points for each kind. An integer of 1'000'000'000
  // already takes 20 while still Int32, but a double keeps 10 up to 9'999'999'999. A negative
  // double reaches 20 sooner, at -1'000'000'000. Without a second argument, floating() gives two
  // decimals.
  const Case cases[] = {
      {Value::integer(999'999'999), Value::NumberKind::Int32, 10, 0},
      {Value::integer(1'000'000'000), Value::NumberKind::Int32, 20, 0},
      {Value::integer(-999'999'999), Value::NumberKind::Int32, 10, 0},
      {Value::integer(-1'000'000'000), Value::NumberKind::Int32, 20, 0},
      {Value::integer(5'000'000'000), Value::NumberKind::Int64, 20, 0},
      {Value::floating(12.5), Value::NumberKind::Double, 10, 2},
      {Value::floating(9'999'999'999.0, 0), Value::NumberKind::Double, 10, 0},
      {Value::floating(10'000'000'000.0, 0), Value::NumberKind::Double, 20, 0},
      {Value::floating(-1'000'000'000.0, 3), Value::NumberKind::Double, 20, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.numberKind(), c.kind);
    EXPECT_EQ(c.value.width(), c.width);
    EXPECT_EQ(c.value.decimals(), c.decimals);
  }
}

TEST(Value, stringsKeepEveryByteInlineAndOnTheHeap) {
  for (std::size_t length : {0u, 1u, 15u, 16u, 1000u}) {
    // Since 37 is odd, i * 37 runs through all 256 byte values before repeating, so the 1000-byte
    // case holds every one. The first byte is zero, which would cut the text short if it were
    // handled as a C string.
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
      bytes[i] = static_cast<char>(i * 37);
    const Value v = Value::string(bytes);
    const Value copy = v;
    EXPECT_EQ(copy.str(), bytes);
  }
}

TEST(Value, copiesShareArraysAndMaps) {
  Value map = Value::map();
  Value alias = map;
  // The write goes through the alias and is read through the first handle, so a copy that
  // duplicated the container would leave size 0 there.
  alias.mapRef().assign("a", Value::integer(1));
  EXPECT_EQ(map.mapRef().size(), 1u);

  Value array = Value::array();
  Value arrayAlias = array;
  arrayAlias.items().push_back(Value::logical(true));
  EXPECT_EQ(array.items().size(), 1u);
}

// The window holds one byte, then the text; what follows the text is
// ignored, a difference in any byte of the text is not.
TEST(Value, shortStringAtComparesOnlyTheStringsBytes) {
  for (std::size_t nLength = 0; nLength <= 20; ++nLength) {
    std::string cText;
    for (std::size_t i = 0; i < nLength; ++i)
      cText += static_cast<char>('a' + i);
    const Value v = Value::string(cText);
    // The closing quote and 20 more characters follow the text, so even the empty string has a
    // window of 22 bytes.
    std::string cWindow = "\"" + cText + "\"0123456789abcdefghij";
    EXPECT_TRUE(v.shortStringAt(cWindow.data())) << nLength;
    // Starts at 1 because index 0 is the skipped byte. 'Z' never occurs in the text, which uses
    // 'a' to 't', so each change is a real difference.
    for (std::size_t nAt = 1; nAt <= nLength; ++nAt) {
      std::string cChanged = cWindow;
      cChanged[nAt] = 'Z';
      EXPECT_FALSE(v.shortStringAt(cChanged.data())) << nLength << " at " << nAt;
    }
  }
}

TEST(Date, printsMonthDayTwoDigitYear) {
  EXPECT_EQ(dateText(julianFromDate(2026, 3, 7)), "03/07/26");
  EXPECT_EQ(dateText(julianFromDate(1999, 12, 31)), "12/31/99");
  // Day number 0 is the empty date and prints as blanks between the slashes.
  EXPECT_EQ(dateText(0), "  /  /  ");
  const auto back = dateFromJulian(julianFromDate(2024, 2, 29));
  EXPECT_EQ(back.nYear, 2024);
  EXPECT_EQ(back.nMonth, 2);
  EXPECT_EQ(back.nDay, 29);
}

TEST(ValueMap, keepsInsertionOrderAndReplacesInPlace) {
  Value hMap = Value::map();
  ValueMap& map = hMap.mapRef();
  map.assign("B", Value::integer(1));
  map.assign("a", Value::integer(2));
  map.assign("B", Value::integer(3));
  // Stops the test here on a wrong size, before keyAt(1) is asked for an entry that may not exist.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.keyAt(0), "B");
  EXPECT_EQ(map.valueAt(0).asInt64(), 3);
  EXPECT_EQ(map.keyAt(1), "a");
}

TEST(ValueMap, keysAreByteExactUnlessCaseInsensitive) {
  for (int count : {3, 200}) {  // scanned and indexed sizes
    Value hMap = Value::map();
    ValueMap& map = hMap.mapRef();
    for (int i = 0; i < count; ++i)
      map.assign("key" + std::to_string(i), Value::integer(i));
    map.assign("Ano", Value::integer(-1));
    EXPECT_EQ(map.find("ano"), nullptr);
    ASSERT_NE(map.find("Ano"), nullptr);
    ASSERT_NE(map.find("key2"), nullptr);
    EXPECT_EQ(map.find("key2")->asInt64(), 2);

    // The switch comes after the map is filled, so keys already stored must be found under the new
    // rule too.
    map.setCaseInsensitive(true);
    ASSERT_NE(map.find("ANO"), nullptr);
    map.assign("aNO", Value::integer(5));
    // "aNO" now matches "Ano" and replaces its value, so the size stays at the numbered keys plus
    // one.
    EXPECT_EQ(map.size(), static_cast<std::size_t>(count + 1));
    EXPECT_EQ(map.find("ano")->asInt64(), 5);
  }
}

TEST(ValueMap, eraseKeepsOrderAndLookUp) {
  Value hMap = Value::map();
  ValueMap& map = hMap.mapRef();
  for (int i = 0; i < 20; ++i)
    map.assign(std::to_string(i), Value::integer(i));
  ASSERT_NE(map.find("5"), nullptr);
  EXPECT_TRUE(map.erase("5"));
  EXPECT_EQ(map.find("5"), nullptr);
  // Later entries move down one place: "6" goes from position 6 to 5, and "19" from 19 to 18,
  // where look-up must still find it.
  EXPECT_EQ(map.keyAt(5), "6");
  EXPECT_EQ(map.find("19")->asInt64(), 19);
}

}  // namespace
}  // namespace ws
