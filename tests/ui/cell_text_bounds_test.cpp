// Cells of values of any size: their text is built only up to the cell
// budget, a cut never splits a character, and the grid draws such a cell as
// one line cut at its box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <string>

#include "core/value_map.h"
#include "tests/ui/grid_fixture.h"
#include "tests/ui/grid_test_data.h"
#include "ui/bounded_text.h"
#include "ui/value_text.h"
#include "ui/value_transform.h"

namespace ws {
namespace {

using test::mapOf;
using test::num;
using test::str;

std::size_t characters(std::string_view cText) {
  std::size_t n = 0;
  for (char c : cText)
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

Value millionNumbers() {
  std::vector<Value> aItems;
  aItems.reserve(1'000'000);
  for (int i = 0; i < 1'000'000; ++i)
    aItems.push_back(Value::floating(i + 0.25, 2));
  return Value::array(std::move(aItems));
}

const Value& bigArray() {
  static const Value aBig = millionNumbers();
  return aBig;
}

TEST(BoundedText, cutsAtTheBudgetOnCharacterBoundaries) {
  struct Case {
    std::string cText;
    std::size_t nBudget;
    std::string cExpected;
  };
  const Case cases[] = {
      {"abcdef", 6, "abcdef"},       // exactly the budget: whole, no marker
      {"abcdefg", 6, "abcdef ..."},  // one over
      {"aé€😀b", 4, "aé€😀 ..."},      // two-, three- and four-byte characters
      {"ééééé", 3, "ééé ..."},       // never half of one
      {"😀😀", 1, "😀 ..."},
      {std::string(40, '\xB0'), 5,
       std::string(20, '\xB0') + " ..."},  // single-byte text: 4 bytes a character
      {"", 0, ""},
      {"x", 0, " ..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(boundedCopy(c.cText, c.nBudget), c.cExpected) << c.cText;
}

TEST(CellTextBounds, literalOfAMillionElementsIsBuiltWithinTheBudget) {
  const std::string cFull = VALUETOEXP(bigArray());
  ASSERT_GT(cFull.size(), 8'000'000u);
  struct Case {
    const char* cWhat;
    std::string cText;
  };
  const Case cases[] = {
      {"literal", boundedLiteral(bigArray(), kCellTextBudget)},
      {"cell text", VALUETRANSFORM(bigArray())},
      {"cell text of an array of arrays", VALUETRANSFORM(Value::array({bigArray(), bigArray()}))},
      {"string with line breaks",
       boundedLiteral(Value::string(std::string(1'000'000, '\n')), kCellTextBudget)},
      {"plain string", VALUETRANSFORM(Value::string(std::string(1'000'000, 'x')))},
  };
  for (const auto& c : cases) {
    EXPECT_LE(characters(c.cText), kCellTextBudget + kCutMarker.size()) << c.cWhat;
    EXPECT_TRUE(c.cText.ends_with(kCutMarker)) << c.cWhat;
  }
  // What was built is the start of the whole literal.
  const std::string cBounded = boundedLiteral(bigArray(), kCellTextBudget);
  const std::string cKept = cBounded.substr(0, cBounded.size() - kCutMarker.size());
  EXPECT_EQ(cKept, cFull.substr(0, cKept.size()));
  EXPECT_EQ(characters(cKept), kCellTextBudget);
  // The 100-character rule of plain text holds for containers of any size.
  const Value hBig = mapOf({{"numbers", bigArray()}});
  EXPECT_EQ(CVALTOCHAR(hBig), VALUETOEXP(hBig).substr(0, 94) + " ... }");
}

TEST(CellTextBounds, stringLiteralOfAnUnboundedTextIsTheWholeRule) {
  EXPECT_EQ(STRINGTOLITERAL("a\"b\nc"), R"(E"a\"b\nc")");
  EXPECT_EQ(boundedLiteral(Value::string("a\"b\nc"), 3), R"(E"a ...)");
  EXPECT_EQ(boundedLiteral(Value::array({Value::string("é€ü")}), 4), "{\"é€ ...");
}

// Dark pixels of a cell's text: the navy current cell draws white text, the
// other cells black.
bool isText(Rgb color) {
  return color == test::kWhite;
}

TEST(CellTextBounds, aMillionElementValuePaintsOneLineCutAtItsBox) {
  const Value hReply =
      mapOf({{"status", str("ok")}, {"numbers", bigArray()}, {"count", num(1'000'000)}});
  test::GridFixture f(hReply, QSize(600, 240));
  TXBrowse& oBrw = f.brw();
  // The measured width holds the budget's worth of text, far wider than the grid.
  TXBrwColumn& oValue = *oBrw.aCols[1];
  EXPECT_GT(*oValue.nWidth, 4000);
  oValue.nWidth = 300;
  oBrw.GoDown();
  oBrw.GoRight();
  oBrw.Refresh();
  EXPECT_LE(characters(oValue.StrData()), kCellTextBudget + kCutMarker.size());

  const QImage image = f.pixels();
  const GridGeometry geo = f.geo();
  const ColumnSpan& span = *geo.spanAtPos(2);
  const QRect box = geo.cellTextBox(span, 2);
  const QRect row = geo.rowRect(2);
  int nTop = row.bottom();
  int nBottom = row.top();
  int nRightmost = -1;
  for (int y = row.top(); y <= row.bottom(); ++y)
    for (int x = span.nLeft; x < geo.clientWidth(); ++x)
      if (isText(test::GridFixture::at(image, x, y))) {
        nTop = std::min(nTop, y);
        nBottom = std::max(nBottom, y);
        nRightmost = std::max(nRightmost, x);
      }
  ASSERT_GE(nRightmost, 0) << "the cell shows its text";
  EXPECT_GE(nTop, box.top());
  EXPECT_LE(nBottom, box.bottom());
  EXPECT_LE(nBottom - nTop + 1, gridFontHeight(oBrw.oFont)) << "one line";
  EXPECT_LE(nRightmost, box.right()) << "cut at the box";
  // The last glyphs may stop short of the edge.
  const int nLastGlyphs = 3 * QFontMetrics(toQFont(oBrw.oFont)).maxWidth();
  EXPECT_GE(nRightmost, box.right() - nLastGlyphs) << "filled to the box's edge";
}

TEST(CellTextBounds, focusInAndOutReadOnlyTheCurrentRow) {
  test::GridFixture f(test::numberedMap(100), QSize(420, 400));
  int nReads = 0;
  f.brw().aCols[0]->bStrData = [&] {
    ++nReads;
    return std::string(f.brw().aCols[0]->Value().str());
  };
  f.pixels();
  nReads = 0;
  f.widget->clearFocus();
  QApplication::processEvents();
  EXPECT_EQ(nReads, 1) << "focus out";
  nReads = 0;
  f.focus();
  QApplication::processEvents();
  EXPECT_EQ(nReads, 1) << "focus in";
}

}  // namespace
}  // namespace ws
