#include "values/value_text.h"

#include <gtest/gtest.h>

#include <sstream>

#include "values/date.h"
#include "values/value_map.h"

namespace ws {
namespace {

Value mapOf(std::initializer_list<std::pair<const char*, Value>> entries) {
  Value map = Value::map();
  for (const auto& [key, value] : entries)
    map.mapRef().assign(key, value);
  return map;
}

TEST(ValueText, literalsOfEveryKind) {
  struct Case {
    Value value;
    std::string literal;
  };
  const Case cases[] = {
      {mapOf({{"a", Value::integer(1)}, {"b", Value::logical(true)}}),
       R"({ "a" => 1, "b" => .T. })"},
      {Value::map(), "{=>}"},
      {Value::array({Value::integer(1), Value::string("x"), Value()}), R"({1,"x",})"},
      {Value::array(), "{}"},
      {Value::array({Value::array({Value::integer(1)}), Value::map()}), "{{1},{=>}}"},
      {Value::date(julianFromDate(2026, 12, 13)), R"(SToD("20261213"))"},
      {Value::floating(12.5, 2), "12.50"},
      {Value::integer(-42), "-42"},
      {Value(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VALUETOEXP(c.value), c.literal);
}

TEST(ValueText, stringLiteralPicksTheFirstQuoteTheTextLacks) {
  const std::pair<std::string, std::string> cases[] = {
      {"Don't", "\"Don't\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"a\"b'c", "[a\"b'c]"},
      {"a\"b'c]", R"(E"a\"b'c]")"},
      {"one\r\ntwo", R"(E"one\r\ntwo")"},
      {"back\\slash\n", R"(E"back\slash\n")"},
  };
  for (const auto& [text, literal] : cases)
    EXPECT_EQ(STRINGTOLITERAL(text), literal) << text;
}

TEST(ValueText, cellTextCutsLongContainersAt100Characters) {
  // {"xxx..."} is the string's length plus 4 characters.
  const Value exact = Value::array({Value::string(std::string(96, 'x'))});
  const Value over = Value::array({Value::string(std::string(97, 'x'))});
  ASSERT_EQ(VALUETOEXP(exact).size(), 100u);
  EXPECT_EQ(CVALTOCHAR(exact), VALUETOEXP(exact));
  const std::string cut = CVALTOCHAR(over);
  EXPECT_EQ(cut.size(), 100u);
  EXPECT_EQ(cut, VALUETOEXP(over).substr(0, 94) + " ... }");

  // Accented letters count one character each, and no cut splits one: 96
  // "ñ" fit whole, 97 are cut after the 92nd, before its two bytes part.
  std::string cEnes;
  for (int i = 0; i < 97; ++i)
    cEnes += "\xC3\xB1";
  const Value enesFit = Value::array({Value::string(cEnes.substr(0, 2 * 96))});
  EXPECT_EQ(CVALTOCHAR(enesFit), VALUETOEXP(enesFit));
  const Value enesOver = Value::array({Value::string(cEnes)});
  EXPECT_EQ(CVALTOCHAR(enesOver), "{\"" + cEnes.substr(0, 2 * 92) + " ... }");
  // A text that is not UTF-8 counts bytes, as the windows show them.
  const Value ansiOver = Value::array({Value::string(std::string(97, '\xF1'))});
  EXPECT_EQ(CVALTOCHAR(ansiOver), "{\"" + std::string(92, '\xF1') + " ... }");
}

TEST(ValueText, plainTextOfScalars) {
  class Plain : public Object {
   public:
    std::string className() const override { return "TPLAIN"; }
  };
  struct Case {
    Value value;
    std::string text;
  };
  const Case cases[] = {
      {Value::logical(false), ".F."},
      {Value::floating(12.5, 2), "12.50"},
      {Value::integer(7), "7"},
      {Value::date(julianFromDate(2026, 1, 2)), "01/02/26"},
      {Value::date(0), "  /  /  "},
      {Value::timestamp(0, 3723004), "01:02:03.004"},
      {makeBlock([](std::span<const Value>) { return Value(); }), "{|| ... }"},
      {Value::object(makeRef<Plain>()), "TPLAIN"},
      {Value::symbol("MAIN"), "@MAIN()"},
      {Value(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CVALTOCHAR(c.value), c.text);
}

TEST(ValueText, selfContainingMapIsCutNotRecursedForever) {
  Value map = Value::map();
  map.mapRef().assign("me", map);
  EXPECT_EQ(VALUETOEXP(map), R"({ "me" => {...} })");
  map.mapRef().clear();  // break the cycle so the map is freed
}

// Written as it is made, the literal is the one VALUETOEXP gives, however
// many pieces it leaves in: small, many times the piece size, with a long
// string and with a cycle.
TEST(ValueText, literalWrittenToAStreamIsTheLiteral) {
  Value rows = Value::array();
  for (int i = 0; i < 40'000; ++i) {
    Value row = Value::map();
    row.mapRef().assign("cliente", Value::string("Peña Ibáñez \"S.L.\""));
    row.mapRef().assign("lineas", Value::array({Value::integer(i), Value()}));
    rows.items().push_back(row);
  }
  Value cycle = Value::array({Value::string(std::string(200'000, 'x'))});
  cycle.items().push_back(cycle);
  for (const Value& uValue : {Value::integer(5), Value::array(), rows, cycle}) {
    std::ostringstream out;
    writeLiteral(out, uValue);
    EXPECT_EQ(out.str(), VALUETOEXP(uValue));
  }
  cycle.items().clear();  // break the cycle so the array is freed
}

}  // namespace
}  // namespace ws
