/*
 * Evaluates cell formulas with a recursive-descent parser that computes while it reads and builds
 * no tree. evaluateFormula starts a FormulaParser, whose expression, term, unary and primary call
 * down in order of precedence; a referenced formula cell gets its own parser, one level deeper.
 * The parsers of one evaluation share the lookup and the read counter. A failure at any depth
 * throws Failed, which evaluateFormula turns into nullopt. formulaCellText supplies a lookup over
 * the grid's own rows and columns.
 */
#include "grid/grid_formula.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "grid/grid_binding.h"
#include "grid/row_reader.h"
#include "grid/txbrowse.h"
#include "values/ascii_case.h"
#include "values/value_text.h"

namespace ws {

namespace {

// Bounds that keep any formula cheap: its length, how deep parentheses and
// chains of referenced formulas go, and how many cells one cell may read.
constexpr std::size_t kMaxFormulaLength = 512;
// expression and unary both count, so each pair of parentheses uses two levels: 15 nested pairs
// reach exactly 32 and pass, 16 fail.
constexpr int kMaxNesting = 32;
constexpr int kMaxReferenceDepth = 8;
constexpr int kMaxCellReads = 10000;

struct Failed {};

class FormulaParser {
 public:
  FormulaParser(std::string_view cText, const CellLookup& lookup, int nDepth, int& nReads)
      : cText(cText), lookup(lookup), nDepth(nDepth), nReads(nReads) {}

  double parseAll() {
    const double result = expression();
    skipBlanks();
    // Text left over after a complete expression fails the whole formula, as in "=1 2".
    if (nAt != cText.size()) throw Failed{};
    return result;
  }

 private:
  void skipBlanks() {
    while (nAt < cText.size() && cText[nAt] == ' ')
      ++nAt;
  }
  bool take(char c) {
    skipBlanks();
    if (nAt < cText.size() && cText[nAt] == c) {
      ++nAt;
      return true;
    }
    return false;
  }
  void nest() {
    if (++nNesting > kMaxNesting) throw Failed{};
  }

  double expression() {
    nest();
    double value = term();
    // Looping groups equal operators from the left: 10-4-3 is (10-4)-3 = 3, where recursion on the
    // right would give 9.
    for (;;) {
      if (take('+'))
        value += term();
      else if (take('-'))
        value -= term();
      else
        break;
    }
    // Not reached when something below throws, which does no harm because the parser is then
    // abandoned.
    --nNesting;
    return value;
  }

  double term() {
    double value = unary();
    for (;;) {
      if (take('*')) {
        value *= unary();
      } else if (take('/')) {
        const double divisor = unary();
        if (divisor == 0) throw Failed{};
        value /= divisor;
      } else {
        break;
      }
    }
    return value;
  }

  // Sits below term, so a sign may follow an operator (2*-3) or another sign (--5). The recursion
  // counts as nesting, which bounds a long run of signs.
  double unary() {
    nest();
    double value;
    if (take('-'))
      value = -unary();
    else if (take('+'))
      value = unary();
    else
      value = primary();
    --nNesting;
    return value;
  }

  double primary() {
    skipBlanks();
    if (take('(')) {
      const double value = expression();
      if (!take(')')) throw Failed{};
      return value;
    }
    if (nAt < cText.size() &&
        (std::isdigit(static_cast<unsigned char>(cText[nAt])) || cText[nAt] == '.'))
      return number();
    const std::string_view name = letters();
    if (name.empty()) throw Failed{};
    // The digit must follow the letters directly. This test comes before the one for SUM because
    // SUM is also a valid column name: SUM1 is a cell, SUM( the function.
    if (columnNumber(name) > 0 && nAt < cText.size() &&
        std::isdigit(static_cast<unsigned char>(cText[nAt])))
      return cell(columnNumber(name), rowNumber());
    if (name.size() == 3 && columnNumber(name) > 0 && equalIgnoringAsciiCase(name, "SUM"))
      return sum();
    throw Failed{};
  }

  double number() {
    // strtod needs a terminated string, which a view does not promise, hence the short copy. A
    // lone "." converts nothing and fails below.
    const std::string digits(cText.substr(nAt, 64));
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end == digits.c_str()) throw Failed{};
    nAt += static_cast<std::size_t>(end - digits.c_str());
    return value;
  }

  std::string_view letters() {
    const std::size_t from = nAt;
    while (nAt < cText.size() && std::isalpha(static_cast<unsigned char>(cText[nAt])))
      ++nAt;
    return cText.substr(from, nAt - from);
  }

  int rowNumber() {
    int nRow = 0;
    while (nAt < cText.size() && std::isdigit(static_cast<unsigned char>(cText[nAt]))) {
      nRow = nRow * 10 + (cText[nAt++] - '0');
      // Checked after each digit, so the largest value ever computed is 1000000009, which still
      // fits an int. With no digits the result is 0, which is no valid row.
      if (nRow > 100000000) throw Failed{};
    }
    return nRow;
  }

  std::pair<int, int> reference() {
    skipBlanks();
    const int nCol = columnNumber(letters());
    if (nCol == 0) throw Failed{};
    const int nRow = rowNumber();
    if (nRow == 0) throw Failed{};
    return {nCol, nRow};
  }

  double sum() {
    if (!take('(')) throw Failed{};
    const auto [nCol1, nRow1] = reference();
    if (!take(':')) throw Failed{};
    const auto [nCol2, nRow2] = reference();
    if (!take(')')) throw Failed{};
    // Corners may come in either order: B4:A1 and A1:B4 both give 2 * 4 = 8 cells. The product is
    // taken in long long because large ranges would overflow an int, and it is checked before the
    // first cell is read.
    const long long nCells = (static_cast<long long>(std::abs(nCol2 - nCol1)) + 1) *
                             (static_cast<long long>(std::abs(nRow2 - nRow1)) + 1);
    if (nCells > kMaxCellReads) throw Failed{};
    double total = 0;
    for (int c = std::min(nCol1, nCol2); c <= std::max(nCol1, nCol2); ++c)
      for (int r = std::min(nRow1, nRow2); r <= std::max(nRow1, nRow2); ++r)
        total += cell(c, r);
    return total;
  }

  // An empty cell counts as 0, but text that is not a formula fails the whole evaluation, inside
  // SUM too.
  double cell(int nCol, int nRow) {
    if (++nReads > kMaxCellReads) throw Failed{};
    const std::optional<Value> found = lookup(nCol, nRow);
    if (!found) throw Failed{};
    if (found->isNil()) return 0;
    if (found->isNumber()) return found->asDouble();
    if (found->isString() && isFormulaText(found->str())) {
      // Cells that refer to themselves, directly or through others, also end here, since each step
      // goes one level deeper.
      if (nDepth + 1 > kMaxReferenceDepth) throw Failed{};
      return FormulaParser(formulaBody(found->str()), lookup, nDepth + 1, nReads).parseAll();
    }
    throw Failed{};
  }

 public:
  // Callers check isFormulaText first, so the "=" found has only blanks before it.
  static std::string_view formulaBody(std::string_view cText) {
    const std::size_t at = cText.find('=');
    return cText.substr(at + 1);
  }

 private:
  std::string_view cText;
  const CellLookup& lookup;
  int nDepth;
  int& nReads;
  std::size_t nAt = 0;
  int nNesting = 0;
};

std::string resultText(double nValue) {
  // Whole results print as integers, so 6/2 gives 3 without decimals. The 1e15 bound keeps the
  // cast well within 64 bits.
  if (std::nearbyint(nValue) == nValue && std::fabs(nValue) < 1e15)
    return CVALTOCHAR(Value::integer(static_cast<std::int64_t>(nValue)));
  return CVALTOCHAR(Value::floating(nValue, 2));
}

}  // namespace

bool isFormulaText(std::string_view cText) {
  const std::size_t first = cText.find_first_not_of(' ');
  return first != std::string_view::npos && cText[first] == '=';
}

std::optional<double> evaluateFormula(std::string_view cFormula, const CellLookup& lookup) {
  if (!isFormulaText(cFormula) || cFormula.size() > kMaxFormulaLength) return std::nullopt;
  int nReads = 0;
  try {
    const double value =
        FormulaParser(FormulaParser::formulaBody(cFormula), lookup, 0, nReads).parseAll();
    // Overflow such as 1e308*10 yields infinity without throwing, so it has to be caught here.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  } catch (const Failed&) {
    return std::nullopt;
  }
}

std::string formulaCellText(TXBrowse& oBrw, std::string_view cFormula) {
  // Without array data the count is 0: every cell reference then fails, while a formula of plain
  // numbers still works.
  const TXBrowse::Position nCount =
      oBrw.aArrayData.isArray() ? static_cast<TXBrowse::Position>(oBrw.aArrayData.items().size())
                                : 0;
  // A formula's column letters name columns in creation order, as the
  // headers of the array layout do.
  RowReader reader(oBrw);
  const CellLookup lookup = [&](int nCreationOrder, int nRow) -> std::optional<Value> {
    if (nCreationOrder < 1 || nCreationOrder > static_cast<int>(oBrw.aCols.size()) || nRow < 1 ||
        nRow > nCount || !reader.moveTo(nRow))
      return std::nullopt;
    // The column reads the row the reader stands on, so moveTo must have succeeded first. Column A
    // is 1 and sits at index 0.
    return oBrw.aCols[static_cast<std::size_t>(nCreationOrder - 1)]->Value();
  };
  const std::optional<double> result = evaluateFormula(cFormula, lookup);
  return result ? resultText(*result) : std::string(cFormula);
}

}  // namespace ws
