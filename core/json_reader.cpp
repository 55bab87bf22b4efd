#include "core/json_reader.h"

#include <fast_float/fast_float.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "core/json_shapes.h"
#include "core/text_encoding.h"
#include "core/value_map.h"
#include "core/value_stack.h"

namespace ws {

namespace {

bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) noexcept {
  return static_cast<unsigned char>(c - '0') < 10;
}
int hexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(c | 0x20);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// Eight ASCII digits read as one little-endian word, and their value.
bool areEightDigits(std::uint64_t eight) noexcept {
  return ((eight & 0xF0F0F0F0F0F0F0F0ull) |
          (((eight + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ==
         0x3333333333333333ull;
}
std::uint32_t eightDigitsValue(std::uint64_t eight) noexcept {
  eight -= 0x3030303030303030ull;
  eight = eight * 10 + (eight >> 8);  // pairs of digits
  eight = (((eight & 0x000000FF000000FFull) * 0x000F424000000064ull) +
           (((eight >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
          32;
  return static_cast<std::uint32_t>(eight);
}

// The offset of the first byte in the eight at p that ends a plain run of
// string bytes (a quotation mark, a backslash or a control byte), or 8.
unsigned plainRunIn8(const char* p) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  const std::uint64_t quote = v ^ (kOnes * '"');
  const std::uint64_t slash = v ^ (kOnes * '\\');
  // A byte is flagged when it is zero (after the xor) or below 0x20; only
  // the lowest flag is exact, which is the one wanted.
  const std::uint64_t flags =
      (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((v - kOnes * 0x20) & ~v)) &
      kHighs;
  return flags ? static_cast<unsigned>(__builtin_ctzll(flags)) / 8 : 8;
}

// The decimal place of a number's first significant digit: 1 for 3.5, 0 for
// 0.35, -1 for 0.035, shifted by the exponent. Positive means |number| >= 1.
std::int64_t firstDigitPlace(std::size_t nIntDigits, const char* pFraction,
                             std::size_t nFractionDigits, std::size_t nExponent,
                             bool lNegativeExponent) noexcept {
  std::int64_t nPlace = static_cast<std::int64_t>(nIntDigits);
  if (nIntDigits == 0) {
    std::size_t nZeros = 0;
    while (nZeros < nFractionDigits && pFraction[nZeros] == '0')
      ++nZeros;
    nPlace = -static_cast<std::int64_t>(nZeros);
  }
  const auto nShift = static_cast<std::int64_t>(nExponent);
  return lNegativeExponent ? nPlace - nShift : nPlace + nShift;
}

constexpr std::size_t kExponentLimit = 1'000'000'000;

// The significant digits of a number as they are read: up to 19 of them in
// an integer mantissa, with the power of ten that places it.
struct DecimalDigits {
  static constexpr int kMaxDigits = 19;
  std::uint64_t nMantissa = 0;
  std::int64_t nPowerOfTen = 0;
  int nDigits = 0;
  bool lTruncated = false;

  // Reads the digit run at p: the whole part (its leading zeros already
  // skipped) or the fraction, whose digits move the point. Returns its end.
  const char* takeRun(const char* p, const char* pEnd, bool lFraction) noexcept {
    if (lFraction && nDigits == 0) {
      while (p < pEnd && *p == '0') {
        ++p;
        --nPowerOfTen;  // leading zeros only move the point
      }
    }
    std::uint64_t eight;
    while (pEnd - p >= 8 && nDigits + 8 <= kMaxDigits &&
           (std::memcpy(&eight, p, 8), areEightDigits(eight))) {
      nMantissa = nMantissa * 100'000'000 + eightDigitsValue(eight);
      nDigits += 8;
      if (lFraction) nPowerOfTen -= 8;
      p += 8;
    }
    for (; p < pEnd && isDigit(*p); ++p) {
      if (nDigits < kMaxDigits) {
        nMantissa = nMantissa * 10 + static_cast<unsigned>(*p - '0');
        ++nDigits;
        if (lFraction) --nPowerOfTen;
      } else {
        lTruncated = true;
        if (!lFraction) ++nPowerOfTen;
      }
    }
    return p;
  }

  // The nearest double to mantissa * 10^(power + nExponent); false when the
  // digits were truncated or the fast algorithms cannot decide, and the text
  // must be converted in full.
  bool toDouble(std::int64_t nExponent, bool lNegative, double& nValue) const noexcept {
    if (lTruncated || nExponent >= static_cast<std::int64_t>(kExponentLimit) ||
        nExponent <= -static_cast<std::int64_t>(kExponentLimit))
      return false;
    const std::int64_t nPower = nPowerOfTen + nExponent;
    using Format = fast_float::binary_format<double>;
    if (nMantissa == 0) {
      nValue = lNegative ? -0.0 : 0.0;
      return true;
    }
    if (nPower >= -22 && nPower <= 22 && nMantissa <= Format::max_mantissa_fast_path()) {
      // Both factors are exact doubles, so one rounding gives the nearest.
      nValue = static_cast<double>(nMantissa);
      nValue = nPower < 0 ? nValue / Format::exact_power_of_ten(-nPower)
                          : nValue * Format::exact_power_of_ten(nPower);
      if (lNegative) nValue = -nValue;
      return true;
    }
    const fast_float::adjusted_mantissa am = fast_float::compute_float<Format>(nPower, nMantissa);
    if (am.power2 < 0) return false;
    fast_float::to_float(lNegative, am, nValue);
    return true;
  }
};

// One open array or object. Its elements (or values) sit on the reader's
// value stack from nValueStart on; an object's keys sit on the key stack from
// nKeyStart on, one more than its values while an entry's value is read.
struct Frame {
  std::uint32_t nValueStart;
  std::uint32_t nKeyStart;
  bool lMap;
  std::int32_t nIndex = -1;     // a large object's key index in aIndexes
  std::int64_t nRepeatOf = -1;  // entry that the pending key repeats
};

class Reader {
 public:
  // Room the value and key stacks start with, so that small replies never
  // grow them.
  static constexpr std::size_t kInitialStack = 256;

  explicit Reader(std::string_view cBytes) : p(cBytes.data()), pEnd(p + cBytes.size()) {}

  Value read() {
    try {
      return readDocument();
    } catch (const std::bad_alloc&) {
      try {
        return partialResult();
      } catch (const std::bad_alloc&) {
        return {};
      }
    }
  }

 private:
  Value readDocument();
  Value& newSlot();
  bool readValueStart(Value& out, bool& lOpened);
  bool openContainer(bool lMap);
  bool readKey();
  void settleRepeat();
  Value& slotOfTop();
  void closeTop();
  Value partialResult();
  bool readString(Value& out);
  bool readEscapedString(const char* pRunStart, Value& out);
  bool readNumber(Value& out);
  bool readLiteral(std::string_view cWord);
  // Indented replies have long runs of blanks: those go eight at a time.
  void skipSpace() noexcept {
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
    while (p < pEnd && isSpace(*p)) {
      ++p;
      std::uint64_t eight;
      while (pEnd - p >= 8 && (std::memcpy(&eight, p, 8), eight == kEightBlanks))
        p += 8;
    }
  }

  const char* p;
  const char* pEnd;
  std::vector<Frame> aFrames;
  std::vector<EntryIndex> aIndexes;  // for open objects past the scan limit, innermost last
  ValueStack aValues{kInitialStack};
  ValueStack aKeys{kInitialStack};
  std::string cEscaped;  // decoded bytes of a string with escapes
  ShapeCache shapes;
  Value document;             // a top-level scalar, or the outermost container
  bool lPendingSlot = false;  // aValues.back() awaits the value being read
};

// Builds a value straight into its slot. Moving it there from a temporary
// would read its sixteen bytes back right after the narrower stores that
// built them, and such a read stalls until those stores retire.
template <class Make>
void buildIn(Value& slot, Make make) {
  slot.~Value();
  new (&slot) Value(make());
}

// Every element or entry value is read straight into its slot on the value
// stack; a container's slot waits below its elements until it closes.
Value Reader::readDocument() {
  skipSpace();
  if (p == pEnd) return {};
  for (;;) {
    bool lOpened = false;
    if (!readValueStart(newSlot(), lOpened)) return partialResult();
    lPendingSlot = false;
    if (lOpened) continue;  // the first element or entry of a new container comes next
    // A complete value: settle it in its container, then read the separator.
    for (;;) {
      if (aFrames.empty()) return std::move(document);
      settleRepeat();
      skipSpace();
      if (p == pEnd) return partialResult();
      const char c = *p++;
      const Frame& top = aFrames.back();
      if (c == ',') {
        skipSpace();
        if (top.lMap && !readKey()) return partialResult();
        break;
      }
      if (c != (top.lMap ? '}' : ']')) return partialResult();
      closeTop();
    }
  }
}

Value& Reader::newSlot() {
  if (aFrames.empty()) return document;
  lPendingSlot = true;
  return aValues.push();
}

// Reads a scalar into out, or opens a container (lOpened) and reads up to its
// first element or key; an empty container is read whole into out.
bool Reader::readValueStart(Value& out, bool& lOpened) {
  if (p == pEnd) return false;
  switch (*p) {
    case '{':
    case '[': {
      const bool lMap = *p == '{';
      if (!openContainer(lMap)) return false;
      skipSpace();
      if (p < pEnd && *p == (lMap ? '}' : ']')) {
        ++p;
        closeTop();  // into out, the slot below the new frame
        return true;
      }
      lOpened = true;
      return !lMap || readKey();
    }
    case '"':
      return readString(out);
    case 't':
      buildIn(out, [] { return Value::logical(true); });
      return readLiteral("true");
    case 'f':
      buildIn(out, [] { return Value::logical(false); });
      return readLiteral("false");
    case 'n':
      return readLiteral("null");  // the slot is nil already
    default:
      return readNumber(out);
  }
}

bool Reader::openContainer(bool lMap) {
  if (aFrames.size() >= static_cast<std::size_t>(kJsonMaxDepth)) return false;
  ++p;
  aFrames.push_back(
      {static_cast<std::uint32_t>(aValues.size()), static_cast<std::uint32_t>(aKeys.size()), lMap});
  return true;
}

// Reads `"key" :` and leaves p at the value; notes when the key repeats one
// of the object's earlier keys.
bool Reader::readKey() {
  if (p == pEnd || *p != '"') return false;
  Value key;
  if (!readString(key)) return false;
  skipSpace();
  if (p == pEnd || *p != ':') return false;
  ++p;
  skipSpace();
  Frame& top = aFrames.back();
  const Value* pFirst = aKeys.data() + top.nKeyStart;
  const std::size_t nCount = aKeys.size() - top.nKeyStart;
  EntryIndex* pIndex = top.nIndex >= 0 ? &aIndexes[static_cast<std::size_t>(top.nIndex)] : nullptr;
  top.nRepeatOf =
      pIndex ? pIndex->find(pFirst, nCount, key) : EntryIndex::scan(pFirst, nCount, key);
  if (top.nRepeatOf < 0) {
    aKeys.push() = std::move(key);
    if (!pIndex && nCount + 1 > EntryIndex::kScanLimit) {
      top.nIndex = static_cast<std::int32_t>(aIndexes.size());
      pIndex = &aIndexes.emplace_back();
    }
    if (pIndex) pIndex->added(aKeys.data() + top.nKeyStart, nCount + 1);
  }
  return true;
}

// A value that completed an entry whose key repeats an earlier one moves
// into that entry's place.
void Reader::settleRepeat() {
  Frame& top = aFrames.back();
  if (!top.lMap || top.nRepeatOf < 0) return;
  aValues[top.nValueStart + static_cast<std::size_t>(top.nRepeatOf)] = std::move(aValues.back());
  aValues.pop();
  top.nRepeatOf = -1;
}

Value& Reader::slotOfTop() {
  return aFrames.size() == 1 ? document : aValues[aFrames.back().nValueStart - 1];
}

// Builds the innermost container from its elements into its slot.
void Reader::closeTop() {
  const Frame& top = aFrames.back();
  Value& slot = slotOfTop();
  Value* pValues = aValues.data() + top.nValueStart;
  const std::size_t nCount = aValues.size() - top.nValueStart;
  if (top.lMap) {
    Ref<KeyList> keys = shapes.keysFor(aKeys.data() + top.nKeyStart, nCount);
    buildIn(slot, [&] { return ValueMap::adoptingValues(std::move(keys), pValues, nCount); });
    aKeys.truncate(top.nKeyStart);
  } else {
    buildIn(slot, [&] {
      ValueArray* aFresh = ValueArray::create(nCount);
      aFresh->adoptValues(pValues, nCount);
      return Value::adoptArray(aFresh);
    });
  }
  aValues.forget(top.nValueStart);
  if (top.nIndex >= 0) aIndexes.pop_back();
  aFrames.pop_back();
}

// After a failure: the outermost container with what it completed, without
// the unfinished inner containers (and their slots), without a value that
// failed and without a key whose value failed.
Value Reader::partialResult() {
  if (aFrames.empty()) return {};
  if (aFrames.size() > 1) {
    aValues.truncate(aFrames[1].nValueStart - 1);
    aKeys.truncate(aFrames[1].nKeyStart);
    aIndexes.resize(static_cast<std::size_t>(aFrames[0].nIndex + 1));
    aFrames.resize(1);
  } else if (lPendingSlot) {
    aValues.pop();
  }
  lPendingSlot = false;
  Frame& outer = aFrames.front();
  outer.nRepeatOf = -1;
  if (outer.lMap) aKeys.truncate(outer.nKeyStart + (aValues.size() - outer.nValueStart));
  closeTop();
  return std::move(document);
}

bool Reader::readString(Value& out) {
  const char* pStart = ++p;  // past the opening quotation mark
  while (pEnd - p >= 8) {
    const unsigned nPlain = plainRunIn8(p);
    p += nPlain;
    if (nPlain < 8) break;
  }
  while (p < pEnd && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
    ++p;
  if (p == pEnd) return false;
  if (*p == '"') {
    buildIn(out, [&] { return Value::string({pStart, static_cast<std::size_t>(p - pStart)}); });
    ++p;
    return true;
  }
  return readEscapedString(pStart, out);
}

bool Reader::readEscapedString(const char* pRunStart, Value& out) {
  cEscaped.assign(pRunStart, p);
  while (p < pEnd) {
    const char c = *p++;
    if (c == '"') {
      buildIn(out, [&] { return Value::string(cEscaped); });
      return true;
    }
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '\\') {
      cEscaped.push_back(c);
      continue;
    }
    if (p == pEnd) return false;
    const char cLetter = *p++;
    if (cLetter == 'u') {
      if (pEnd - p < 4) return false;
      unsigned unit = 0;
      for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(p[i]);
        if (digit < 0) return false;
        unit = unit * 16 + static_cast<unsigned>(digit);
      }
      p += 4;
      cEscaped.push_back(static_cast<char>(cp437FromUtf16(static_cast<char16_t>(unit))));
      continue;
    }
    static constexpr std::string_view kLetters = "\"\\/bfnrt";
    static constexpr std::string_view kBytes = "\"\\/\b\f\n\r\t";
    const std::size_t nAt = kLetters.find(cLetter);
    if (nAt == std::string_view::npos) return false;
    cEscaped.push_back(kBytes[nAt]);
  }
  return false;
}

bool Reader::readLiteral(std::string_view cWord) {
  if (static_cast<std::size_t>(pEnd - p) < cWord.size() ||
      std::memcmp(p, cWord.data(), cWord.size()) != 0)
    return false;
  p += cWord.size();
  return true;
}

bool Reader::readNumber(Value& out) {
  const char* pStart = p;
  const bool lNegative = *p == '-';
  if (lNegative) ++p;
  if (p == pEnd || !isDigit(*p)) return false;
  DecimalDigits digits;
  while (p < pEnd && *p == '0')
    ++p;
  const char* pSignificant = p;
  p = digits.takeRun(p, pEnd, false);
  const std::size_t nIntDigits = static_cast<std::size_t>(p - pSignificant);

  bool lFloating = false;
  std::size_t nFractionDigits = 0;
  const char* pFraction = p;
  if (p < pEnd && *p == '.') {
    lFloating = true;
    pFraction = ++p;
    p = digits.takeRun(p, pEnd, true);
    nFractionDigits = static_cast<std::size_t>(p - pFraction);
  }
  // The exponent takes an optional "-" only: at a "+" it ends, with no digits.
  std::size_t nExponent = 0;
  bool lNegativeExponent = false;
  if (p < pEnd && (*p == 'e' || *p == 'E')) {
    lFloating = true;
    ++p;
    if (p < pEnd && *p == '-') {
      lNegativeExponent = true;
      ++p;
    }
    while (p < pEnd && isDigit(*p)) {
      if (nExponent < kExponentLimit) nExponent = nExponent * 10 + static_cast<unsigned>(*p - '0');
      ++p;
    }
  }

  if (!lFloating) {
    constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;  // |INT64_MIN|
    if (nIntDigits < 19 || (nIntDigits == 19 && digits.nMantissa < kMaxMagnitude)) {
      const auto nWhole = static_cast<std::int64_t>(digits.nMantissa);
      buildIn(out, [&] { return Value::integer(lNegative ? -nWhole : nWhole); });
      return true;
    }
    if (nIntDigits == 19 && lNegative && digits.nMantissa == kMaxMagnitude) {
      buildIn(out, [] { return Value::integer(std::numeric_limits<std::int64_t>::min()); });
      return true;
    }
  }

  std::size_t nDecimals = nFractionDigits + (lNegativeExponent ? nExponent : 0);
  if (nDecimals > static_cast<std::size_t>(kJsonMaxDecimals)) nDecimals = kJsonMaxDecimals;
  const auto nShift = static_cast<std::int64_t>(nExponent);
  double nValue = 0.0;
  if (!digits.toDouble(lNegativeExponent ? -nShift : nShift, lNegative, nValue)) {
    const auto parsed = fast_float::from_chars(pStart, p, nValue);
    if (parsed.ec == std::errc::result_out_of_range) {
      // Too large for a double is infinite; too small to tell from zero is 0.
      nValue =
          firstDigitPlace(nIntDigits, pFraction, nFractionDigits, nExponent, lNegativeExponent) > 0
              ? std::numeric_limits<double>::infinity()
              : 0.0;
      if (lNegative) nValue = -nValue;
    }
  }
  buildIn(out, [&] { return Value::floating(nValue, static_cast<int>(nDecimals)); });
  return true;
}

}  // namespace

Value readJson(std::optional<std::string_view> cReply) noexcept {
  if (!cReply) return {};
  return Reader(*cReply).read();
}

}  // namespace ws
