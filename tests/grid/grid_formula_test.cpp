/*
 * Works out formulas over a small fixed sheet, then in the cells of a real grid, and checks the
 * text that cells and rows give to the clipboard. The evaluator gets its cells through a callback
 * by column and row, so the first tests need no grid. In the grid the same work reads other rows,
 * which must not move the current entry.
 */
#include "grid/grid_formula.h"

#include <gtest/gtest.h>

#include <map>

#include "grid/grid_copy.h"
#include "grid/txbrowse.h"
#include "tests/grid/grid_test_data.h"

namespace ws {
namespace {

using test::num;
using test::str;

// Cells A1=2, B1=3, A2=10, B2="text", C1 and C2 formulas, D1 refers to itself.
std::optional<Value> sheet(int nCol, int nRow) {
  static const std::map<std::pair<int, int>, Value> cells = {
      {{1, 1}, num(2)},       {{2, 1}, num(3)},        {{1, 2}, num(10)},
      {{2, 2}, str("text")},  {{3, 1}, str("=A1*B1")}, {{3, 2}, str(" =C1+1")},
      {{4, 1}, str("=D1+1")}, {{5, 1}, Value()},
  };
  const auto found = cells.find({nCol, nRow});
  // A cell outside the sheet is no value at all, so =Z99 fails. E1 is there but empty and counts
  // as 0 in a sum.
  if (found == cells.end()) return std::nullopt;
  return found->second;
}

TEST(GridFormula, arithmeticOverNumbersAndCells) {
  // C2 goes through another formula: C1 is 2*3 = 6, and 6 + 1 = 7. Lower case, spaces and a
  // doubled minus are accepted: 10 - -3 = 13.
  const std::pair<const char*, double> cases[] = {
      {"=1+2*3", 7}, {"=(1+2)*3", 9},    {"=-A1+B1", 1},         {"=A1/4", 0.5}, {"= a2 - -b1", 13},
      {"=C2", 7},    {"=SUM(A1:B1)", 5}, {"=sum(A1:A2)+E1", 12}, {"=2.5*2", 5},  {"=+A1", 2},
  };
  for (const auto& [formula, expected] : cases) {
    const auto result = evaluateFormula(formula, sheet);
    ASSERT_TRUE(result.has_value()) << formula;
    EXPECT_DOUBLE_EQ(*result, expected) << formula;
  }
}

TEST(GridFormula, anythingElseIsNotWorkedOut) {
  // D1 refers to itself, so working it out must end with no result instead of going on forever.
  const char* cases[] = {"=B2+1",           "=1/0",       "=D1",    "=A1+",
                         "=SYSTEM(1)",      "=Z99",       "=A1 B1", "=(1+2",
                         "=SUM(A1:ZZ9999)", "no formula", "=\"a\"", "=A0"};
  for (const char* formula : cases)
    EXPECT_FALSE(evaluateFormula(formula, sheet).has_value()) << formula;
}

TEST(GridFormula, gridCellsShowResultsOrTheirOwnText) {
  TXBrowse oBrw;
  oBrw.SetArray(
      Value::array({Value::array({num(4), str("=A1*2")}), Value::array({num(6), str("=A1/A2+B1")}),
                    Value::array({num(0), str("=rm -rf")})}));
  oBrw.Adjust();
  const auto text = [&](int nRow) {
    oBrw.nArrayAt = nRow;
    return oBrw.aCols[1]->StrData();
  };
  EXPECT_EQ(text(1), "8");
  // B1 is itself a formula worth 8, so this is 4/6 + 8 = 8.666..., shown with two decimals.
  EXPECT_EQ(text(2), "8.67");
  EXPECT_EQ(text(3), "=rm -rf");
  EXPECT_EQ(oBrw.nArrayAt, 3) << "reading other cells leaves the position";
}

TEST(GridCopy, clipboardTextOfEachKind) {
  // Line breaks and tabs inside a text are replaced, because a tab separates the columns of a
  // copied row.
  const std::pair<Value, std::string> cases[] = {
      {str("  two\r\nlines\there "), "two ; lines here"},
      {str("\"quoted\""), " \"quoted\""},
      {Value::floating(3.25, 2), "3,25"},
      {num(42), "42"},
      {Value::logical(true), "=(1=1)"},
      {Value::logical(false), "=(1=0)"},
      {Value(), ""},
      {Value::array({num(1)}), ""},
      {Value::map(), ""},
      {Value::date(0), ""},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(clipboardText(value, ','), text) << text;
}

TEST(GridCopy, rowTextJoinsVisibleColumnsWithTabs) {
  TXBrowse oBrw;
  oBrw.nMarqueeStyle = 5;
  oBrw.SetArray(test::mapOf({{"flag", Value::logical(true)}}));
  oBrw.Adjust();
  EXPECT_EQ(oBrw.copyText(), "flag\t=(1=1)\t");
  oBrw.toggleColumn(1);
  // With the Key column hidden only the value is left, still followed by its tab.
  EXPECT_EQ(oBrw.copyText(), "=(1=1)\t");
}

}  // namespace
}  // namespace ws
