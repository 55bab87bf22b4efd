/*
 * Checks the data side of the grid without a window: columns made from maps and arrays, cell
 * texts, widths, moving, sorting, searching and deleting. Tests bind a Value, mostly through one
 * helper, and read the columns and cells of the browse object it sets up. The current entry,
 * nArrayAt, is shared by nearly everything: a cell text is read at it, the helper moves it, and
 * sorting and deleting act from it. A test that has read other rows must therefore set it again
 * before it goes on.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "grid/grid_binding.h"
#include "grid/row_reader.h"
#include "grid/txbrowse.h"
#include "grid/value_transform.h"
#include "json/json_reader.h"
#include "tests/grid/grid_test_data.h"
#include "values/value_map.h"

namespace ws {
namespace {

using test::mapOf;
using test::num;
using test::str;

// A bound and adjusted grid as the data browser window sets it up, without
// a window: 600 x 300 pixels, columns fitted to their contents.
struct Grid {
  // The order matters: SetArray makes the columns that AutoFit measures, so it has to come first,
  // and Adjust lays out the grid with the widths found. The 100 limits how many rows are measured.
  explicit Grid(const Value& data, bool lFit = true) {
    oBrw.nWidth = 600;
    oBrw.nHeight = 300;
    oBrw.nRowDividerStyle = 4;
    oBrw.nColDividerStyle = 4;
    oBrw.SetArray(data);
    oBrw.lAutoSort = true;
    if (lFit) oBrw.AutoFit(std::nullopt, 100);
    oBrw.Adjust();
  }
  // Columns are numbered from 1 here, as in the grid; n must be between 1 and the number of
  // columns.
  TXBrwColumn& col(int n) { return *oBrw.aCols[static_cast<std::size_t>(n - 1)]; }
  // Leaves the grid on nRow. A test that cares about the current entry has to set it again after
  // calling this.
  std::string text(int nCol, int nRow) {
    oBrw.nArrayAt = nRow;
    return col(nCol).StrData();
  }
  int width(const std::string& cText) { return gridTextWidth(oBrw.oFont, cText); }
  TXBrowse oBrw;
};

TEST(GridModel, emptyMap_hasKeyAndValueColumnsOfTextAsWideAsTheirHeaders) {
  Grid g(Value::map());
  ASSERT_EQ(g.oBrw.aCols.size(), 2u);
  EXPECT_EQ(g.col(1).cHeader, "Key");
  EXPECT_EQ(g.col(2).cHeader, "Value");
  EXPECT_EQ(g.oBrw.KeyCount(), 0);
  g.oBrw.goTopData();
  // An empty map has no first entry to go to, so the position becomes 0.
  EXPECT_EQ(g.oBrw.nArrayAt, 0);
  for (int n : {1, 2}) {
    EXPECT_EQ(g.col(n).cDataType, "C");
    // A column is as wide as its header text, but at least 16 pixels, plus a margin of 6.
    EXPECT_EQ(*g.col(n).nWidth, std::max(16, g.width(g.col(n).cHeader)) + 6);
  }
}

TEST(GridModel, valueCellTexts) {
  struct Case {
    Value value;
    std::string text;
  };
  // The map text is cut after 94 characters: the 13 up to and including the opening quote leave
  // room for 81 of the 120 x, then " ... }" follows. The array of one long text is shown whole,
  // even at 200 characters.
  const Value longMap = mapOf({{"text", str(std::string(120, 'x').c_str())}});
  const Value longArray = Value::array({str(std::string(200, 'y').c_str())});
  const Case cases[] = {
      {mapOf({{"a", num(1)}, {"b", Value::logical(true)}}), R"({ "a" => 1, "b" => .T. })"},
      {Value::array({num(1), str("x"), Value()}), R"({1,"x",})"},
      {Value::array({Value::array({num(1), num(2)}), Value::array({num(3), num(4)})}),
       "{\r\n{1,2},\r\n{3,4}\r\n}"},
      {Value::logical(true), ".T."},
      {Value::logical(false), ".F."},
      {Value(), ""},
      {Value::floating(12.5, 2), "12.50"},
      {num(0), "0"},
      {longMap, std::string(R"({ "text" => ")") + std::string(94 - 13, 'x') + " ... }"},
      {longArray, R"({")" + std::string(200, 'y') + R"("})"},
  };
  for (const auto& c : cases) {
    Grid g(mapOf({{"k", c.value}}));
    EXPECT_EQ(g.text(2, 1), c.text);
  }
}

TEST(GridModel, firstValueDecidesTheValueColumnAlignment) {
  // Both grids hold the same kinds of value in a different order. Only the first one counts, so a
  // number further down does not turn a text column to the right.
  Grid numeric(mapOf({{"n", num(5)}, {"t", str("text")}}));
  EXPECT_EQ(numeric.col(2).cDataType, "N");
  EXPECT_EQ(*numeric.col(2).nDataStrAlign, AlignRight);
  EXPECT_EQ(*numeric.col(2).nHeadStrAlign, AlignRight);
  EXPECT_EQ(*numeric.col(1).nDataStrAlign, AlignLeft);

  Grid text(mapOf({{"t", str("text")}, {"n", num(5)}}));
  EXPECT_EQ(text.col(2).cDataType, "C");
  EXPECT_EQ(*text.col(2).nDataStrAlign, AlignLeft);
  EXPECT_EQ(*text.col(2).nHeadStrAlign, AlignLeft);
}

TEST(GridModel, widthHintsFollowTheLongestTextsButNotBelowTen) {
  Grid shortKeys(mapOf({{"a", num(1)}, {"b", str("xy")}}));
  // One or two characters are raised to the least hint of 10; the longer texts below count as they
  // are, 17 and 24.
  EXPECT_EQ(*shortKeys.col(1).nDataLen, 10);
  EXPECT_EQ(*shortKeys.col(2).nDataLen, 10);
  Grid longKeys(mapOf({{"a_rather_long_key", num(1)}, {"b", str("a value of 24 characters")}}));
  EXPECT_EQ(*longKeys.col(1).nDataLen, 17);
  EXPECT_EQ(*longKeys.col(2).nDataLen, 24);
}

TEST(GridModel, autoFitMeasuresOnlyTheFirstHundredRows) {
  Value map = test::numberedMap(150);
  map.mapRef().assign(std::string(60, 'W'), num(0));  // entry 151, never measured
  Grid g(map);
  // The widest key among the first hundred is k100. Had the long key at the end been measured, the
  // column would be many times wider.
  EXPECT_EQ(*g.col(1).nWidth, g.width("k100") + 6);
  EXPECT_EQ(g.oBrw.nArrayAt, 1) << "the position is restored after measuring";
}

TEST(GridModel, arrayOfMaps_columnsPerKeyWithBlankForAMissingKey) {
  // The three rows have different keys. Columns come in the order in which their keys first
  // appear, so extra, found only in the last row, still gets one.
  const Value rows =
      Value::array({mapOf({{"id", num(1)}, {"name", str("one")}}), mapOf({{"ID", num(2)}}),
                    mapOf({{"id", num(3)}, {"extra", str("e")}})});
  Grid g(rows);
  ASSERT_EQ(g.oBrw.aCols.size(), 3u);
  EXPECT_EQ(g.col(1).cHeader, "id");
  EXPECT_EQ(g.col(2).cHeader, "name");
  EXPECT_EQ(g.col(3).cHeader, "extra");
  EXPECT_EQ(g.text(1, 2), "2") << "key look-up ignores case";
  EXPECT_EQ(g.text(2, 2).find_first_not_of(' '), std::string::npos) << "missing key shows blank";
  EXPECT_EQ(g.text(2, 1), "one");
  EXPECT_FALSE(g.col(1).isSortable());
}

TEST(GridModel, arrayLayouts_columnsLettersAndRows) {
  struct Case {
    Value data;
    std::vector<std::string> headers;
    int nRows;
  };
  // An empty array still gets column A, so that the grid has something to show. Where rows differ
  // in length, the short ones read as empty text in the columns they lack.
  const Case cases[] = {
      {Value::array({num(1), num(2), num(3)}), {"A"}, 3},
      {Value::array({Value::array({num(1), str("x")}), Value::array({num(2)})}), {"A", "B"}, 2},
      {Value::array(), {"A"}, 0},
  };
  for (const auto& c : cases) {
    Grid g(c.data);
    ASSERT_EQ(g.oBrw.aCols.size(), c.headers.size());
    for (std::size_t i = 0; i < c.headers.size(); ++i) {
      EXPECT_EQ(g.oBrw.aCols[i]->cHeader, c.headers[i]);
      EXPECT_EQ(*g.oBrw.aCols[i]->nHeadStrAlign, AlignCenter);
    }
    EXPECT_EQ(g.oBrw.KeyCount(), c.nRows);
  }
  Grid pairs(cases[1].data);
  EXPECT_EQ(pairs.text(2, 1), "x");
  EXPECT_EQ(pairs.text(2, 2), "");
}

TEST(GridModel, spreadsheetColumnLetters) {
  // The letters have no zero, so Z (26) is followed by AA (27). ZZ is 26*26 + 26 = 702, and the
  // next number needs a third letter.
  const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},  {27, "AA"},  {28, "AB"},
                                               {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
  for (const auto& [n, letters] : cases) {
    EXPECT_EQ(columnLetters(n), letters);
    EXPECT_EQ(columnNumber(letters), n);
  }
}

TEST(GridModel, skipClampsToTheEntriesAndReportsTheRowsMoved) {
  Grid g(test::numberedMap(5));
  // Starting at entry 1, -3 cannot move, 2 goes to entry 3, 10 stops at entry 5 after two rows,
  // and -10 goes back four rows to entry 1.
  const std::pair<int, int> moves[] = {{-3, 0}, {2, 2}, {10, 2}, {-10, -4}};
  for (const auto& [nAsk, nMoved] : moves)
    EXPECT_EQ(g.oBrw.Skip(nAsk), nMoved) << nAsk;
  EXPECT_EQ(g.oBrw.KeyNo(), 1);
}

TEST(GridModel, failingSourceClosesTheGrid) {
  Grid g(test::numberedMap(5));
  // The exception must not leave Skip. The grid answers that no row was moved, and closes itself.
  g.oBrw.bSkip = [](TXBrowse::Position) -> TXBrowse::Position { throw std::runtime_error("gone"); };
  EXPECT_EQ(g.oBrw.Skip(1), 0);
  EXPECT_TRUE(g.oBrw.lClosed);
  EXPECT_EQ(g.oBrw.nLen, 0);
  EXPECT_EQ(g.oBrw.BookMark(), 0);
  EXPECT_EQ(g.oBrw.KeyNo(), 0);
  // On a closed grid a move does nothing, so the position stays where it was before the failure.
  g.oBrw.GoDown();
  EXPECT_EQ(g.oBrw.nArrayAt, 1);
}

TEST(GridModel, rowReadersReadOtherRowsAndPutTheCurrentEntryBack) {
  Grid g(Value::array({num(10), num(20), num(30)}));
  g.oBrw.BookMark(2);
  {
    RowReader outer(g.oBrw);
    ASSERT_TRUE(outer.moveTo(3));
    EXPECT_EQ(g.col(1).Value(), num(30));
    {
      // Readers nest: each one puts back the entry it found when it was made. The inner one gives
      // back 3, the outer one 2, so they have to end in reverse order, as scopes do.
      RowReader inner(g.oBrw);
      inner.goTop();
      EXPECT_EQ(g.col(1).Value(), num(10));
      // From entry 1 of 3 only two rows are left, so 2 is returned for the 5 asked.
      EXPECT_EQ(inner.skip(5), 2) << "a skip stops at the last entry";
    }
    EXPECT_EQ(g.oBrw.nArrayAt, 3) << "the inner reader gives back the outer one's row";
  }
  EXPECT_EQ(g.oBrw.nArrayAt, 2);

  // A source that fails while a reader is out closes the grid; the reader
  // then moves nowhere and its going does no harm.
  {
    RowReader reader(g.oBrw);
    // Replaced while the reader is alive, so the failure meets both its next move and its end,
    // where an exception out of a destructor would stop the program.
    g.oBrw.bBookMark = [](std::optional<TXBrowse::Position>) -> TXBrowse::Position {
      throw std::runtime_error("gone");
    };
    EXPECT_FALSE(reader.moveTo(1));
  }
  EXPECT_TRUE(g.oBrw.lClosed);
  EXPECT_EQ(g.oBrw.nArrayAt, 2);
}

TEST(GridModel, stretchGoesToTheWiderTextColumnOrToKeyBesideNumbers) {
  struct Case {
    Value data;
    int nStretched;
  };
  const Case cases[] = {
      {mapOf({{"k", str("a long long long value")}}), 2},
      {mapOf({{"a long long long long key", str("v")}}), 1},
      {mapOf({{"k", num(12345678)}}), 1},
  };
  for (const auto& c : cases) {
    Grid g(c.data);
    // The two columns are numbered 1 and 2, so 3 minus one of them gives the other.
    const int nOther = 3 - c.nStretched;
    const int nOtherWidth = *g.col(nOther).nWidth;
    const int nBefore = *g.col(c.nStretched).nWidth;
    g.oBrw.ColStretch(-2);
    EXPECT_EQ(*g.col(nOther).nWidth, nOtherWidth);
    // The old width cancels out. With a client width of 600 and the other column at 100, the
    // result is 600 - 25 - 2 - 100 - 2 - 1 = 470, which fills the grid up to its last pixel.
    EXPECT_EQ(*g.col(c.nStretched).nWidth,
              nBefore + g.oBrw.clientWidth() - 25 - nBefore - 2 - nOtherWidth - 2 - 1);
    EXPECT_EQ(g.oBrw.totalColumnWidth(), g.oBrw.clientWidth() - 1);
    g.oBrw.ColStretch(-2);  // stretching again starts from the width before the stretch
    EXPECT_EQ(g.oBrw.totalColumnWidth(), g.oBrw.clientWidth() - 1);
  }
}

TEST(GridModel, fitSizeCountsColumnsAndAtLeastThreeRows) {
  Grid g(test::numberedMap(2));
  const int nColumns = 25 + *g.col(1).nWidth + 2 + *g.col(2).nWidth + 2;
  const int nRowHeight = gridFontHeight(g.oBrw.oFont) + 5;
  EXPECT_EQ(*g.oBrw.nRowHeight, nRowHeight);
  EXPECT_EQ(*g.oBrw.nHeaderHeight, gridFontHeight(g.oBrw.oFont) + 7);
  const auto [nWidth, nHeight] = g.oBrw.BrwFitSize(true);
  EXPECT_EQ(nWidth, nColumns + 1);
  // The map has two entries, but the height is counted for three rows.
  EXPECT_EQ(nHeight, 3 * nRowHeight + *g.oBrw.nHeaderHeight + 1);
  // The call with true also gives the grid the width it returns.
  EXPECT_EQ(g.oBrw.nWidth, nWidth);
}

TEST(GridModel, sortingAnArrayColumnKeepsTheCurrentElement) {
  Grid g(Value::array({str("pear"), str("Apple"), num(3), str("banana"), Value::logical(true)}));
  g.oBrw.nArrayAt = 4;  // "banana"
  ASSERT_TRUE(g.col(1).SetOrder());
  EXPECT_EQ(g.col(1).cOrder, "A");
  std::vector<std::string> ascending;
  for (int r = 1; r <= 5; ++r)
    ascending.push_back(g.text(1, r));
  // Kinds are not mixed in the order: the logical comes first, then the number, then the texts.
  EXPECT_EQ(ascending, (std::vector<std::string>{".T.", "3", "Apple", "banana", "pear"}));
  // Reading the rows above left entry 5 current, so banana is chosen again before the second sort.
  g.oBrw.nArrayAt = 4;
  // Sorting the same column again turns the order round. Banana moves from entry 4 to entry 2, and
  // the position must follow it.
  ASSERT_TRUE(g.col(1).SetOrder());
  EXPECT_EQ(g.col(1).cOrder, "D");
  EXPECT_EQ(g.text(1, g.oBrw.nArrayAt), "banana");
  EXPECT_EQ(g.text(1, 1), "pear");
}

// A long list of whole numbers comes from the reader packed: the grid shows
// and sizes it by reading it as it is, and sorting it (which changes it)
// keeps every element.
TEST(GridModel, aPackedListOfNumbersIsShownAsItIsAndSortsWhole) {
  std::string cList = "[";
  // 3001 is prime, so the 3000 values are all different and lie between -1500 and 1500 in a
  // scattered order. The smallest 32-bit number is added at the end, out of order.
  for (int i = 0; i < 3000; ++i)
    cList += (i ? "," : "") + std::to_string((i * 7919) % 3001 - 1500);
  const Value data = readJson(cList + ",-2147483648]");
  ASSERT_TRUE(data.items().isPacked());
  Grid g(data);
  ASSERT_EQ(g.oBrw.aCols.size(), 1u);
  EXPECT_EQ(g.oBrw.KeyCount(), 3001);
  EXPECT_EQ(g.text(1, 1), "-1500");
  EXPECT_EQ(g.text(1, 2), std::to_string(7919 % 3001 - 1500));
  EXPECT_EQ(g.text(1, 3001), "-2147483648");
  // The grid works on the same list as data, so unpacking done by the grid would be seen here.
  EXPECT_TRUE(data.items().isPacked()) << "showing the list unpacked it";

  ASSERT_TRUE(g.col(1).SetOrder());
  // The sort changes the shared list itself, and so data is unpacked too.
  EXPECT_FALSE(data.items().isPacked());
  EXPECT_EQ(g.oBrw.KeyCount(), 3001);
  EXPECT_EQ(g.text(1, 1), "-2147483648");
  EXPECT_EQ(g.text(1, 2), "-1500");
  EXPECT_EQ(g.text(1, 3001), "1500");
}

TEST(GridModel, mapColumnsAreNotSortable) {
  Grid g(test::numberedMap(3));
  // A map keeps the order of its own entries, so SetOrder refuses and returns false for both
  // columns.
  EXPECT_FALSE(g.col(1).SetOrder());
  EXPECT_FALSE(g.col(2).SetOrder());
}

TEST(GridModel, deleteRemovesTheCurrentElementAndKeepsIt) {
  Grid g(Value::array({num(1), num(2), num(3)}));
  g.oBrw.nArrayAt = 3;
  EXPECT_TRUE(g.oBrw.deleteRow());
  EXPECT_EQ(g.oBrw.nLen, 2);
  // The last element was deleted, so the position steps back to the new last one.
  EXPECT_EQ(g.oBrw.nArrayAt, 2);
  // The deleted element is kept in a list among the grid's extra values.
  EXPECT_EQ(g.oBrw.var("adeleted"), Value::array({num(3)}));
  Grid map(test::numberedMap(2));
  EXPECT_FALSE(map.oBrw.deleteRow());
}

TEST(GridModel, extraValuesIgnoreCase) {
  Grid g(test::numberedMap(1));
  g.oBrw.AddVar("LEXT_KEY", Value::logical(false));
  g.oBrw.setVar("lext_key", Value::logical(true));
  EXPECT_EQ(g.oBrw.var("Lext_Key"), Value::logical(true));
  // This value is there without being added by the test, while an unknown name gives nil instead
  // of failing.
  EXPECT_TRUE(g.oBrw.var("SWAPUP").isBlock());
  EXPECT_TRUE(g.oBrw.var("missing").isNil());
}

TEST(GridModel, searchFindsOnlyInASortedArrayColumn) {
  Grid map(mapOf({{"alpha", num(1)}}));
  map.oBrw.seekChar("a");
  // Without a sorted column the typed character is not even kept as search text.
  EXPECT_EQ(map.oBrw.cSeek, "");
  EXPECT_EQ(map.oBrw.nArrayAt, 1);

  Grid g(Value::array({str("cherry"), str("apple"), str("banana"), str("avocado")}));
  std::vector<std::string> told;
  g.oBrw.bEndOfSearch = [&](const std::string& cText, const std::string& cCaption) {
    told.push_back(cText + "|" + cCaption);
  };
  EXPECT_FALSE(g.oBrw.Seek("AP")) << "no sorted column yet";
  g.col(1).SetOrder();  // apple avocado banana cherry
  g.oBrw.seekChar("a");
  EXPECT_EQ(g.oBrw.cSeek, "a");
  EXPECT_EQ(g.text(1, g.oBrw.nArrayAt), "apple");
  g.oBrw.seekChar("v");
  EXPECT_EQ(g.text(1, g.oBrw.nArrayAt), "avocado");
  // Nothing begins with "avx", so the x is dropped and avocado stays current. The callback is not
  // told of this, as the single entry in told shows at the end.
  g.oBrw.seekChar("x");
  EXPECT_EQ(g.oBrw.cSeek, "av") << "a failed search keeps the text";
  // The text is now "a" and is looked up from the top again, which gives apple and not the current
  // avocado.
  g.oBrw.seekBackspace();
  EXPECT_EQ(g.oBrw.cSeek, "a");
  EXPECT_EQ(g.text(1, g.oBrw.nArrayAt), "apple");
  EXPECT_TRUE(g.oBrw.seekAgain());
  EXPECT_EQ(g.text(1, g.oBrw.nArrayAt), "avocado");
  EXPECT_FALSE(g.oBrw.seekAgain());
  EXPECT_EQ(told, std::vector<std::string>{"a|End of search"});
}

TEST(GridModel, displayZerosOffShowsBlanksForEmptyScalars) {
  EXPECT_EQ(VALUETRANSFORM(num(0), {}, "A", false), " ");
  // The blanks are as many as the characters they replace: four for 0.00, one for a plain 0.
  EXPECT_EQ(VALUETRANSFORM(Value::floating(0, 2), {}, "A", false), "    ");
  EXPECT_EQ(VALUETRANSFORM(num(7), {}, "A", false), "7");
  EXPECT_EQ(VALUETRANSFORM(num(0)), "0");
}

}  // namespace
}  // namespace ws
