/*
 * Reads JSON text into a Value tree with a plain recursive reader, and prints such a tree as text
 * so that two can be compared. The reader walks the text with a single position; its methods
 * return false where reading cannot go on, and the containers around that point stop too. A
 * container hands over what it completed even then, but an unfinished inner one is dropped by its
 * parent, so only the outermost one's partial content survives. The dump spells out number kind,
 * width and decimals, so that values which are equal but stored differently do not match.
 */
#include "tests/support/plain_json.h"

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "values/value_map.h"

namespace ws::test {

namespace {

constexpr int kMaxDepth = 1000;    // levels of arrays and objects that may open
constexpr int kMaxDecimals = 324;  // most decimals a number carries
constexpr unsigned kBigExponent = 1'000'000'000;

// UTF-8 for a code point, written out here rather than taken from the
// program's converters, so that the two are checked against each other.
void putUtf8(std::string& cOut, unsigned nCode) {
  // A surrogate has no UTF-8 form of its own, so string() can pass on an unpaired one without a
  // check.
  if (nCode >= 0xD800 && nCode < 0xE000) nCode = 0xFFFD;
  if (nCode < 0x80) {
    cOut += static_cast<char>(nCode);
    return;
  }
  // The number of bytes after the lead byte. U+20AC has two: the lead is 0xE0 | 2 = 0xE2, then the
  // lower two groups of six bits, 0x02 and 0x2C, give 0x82 and 0xAC.
  const int nTail = nCode < 0x800 ? 1 : nCode < 0x10000 ? 2 : 3;
  static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  cOut += static_cast<char>(kLead[nTail] | (nCode >> (6 * nTail)));
  for (int n = nTail - 1; n >= 0; --n)
    cOut += static_cast<char>(0x80 | ((nCode >> (6 * n)) & 0x3F));
}

// s is a view, so the text must outlive the reader. A method that succeeds leaves i just after
// what it took; after a failure i is not meant to be used, except where string() puts it back.
class PlainReader {
 public:
  explicit PlainReader(std::string_view cText) : s(cText) {}

  // Blank text and a first value that cannot be read both give a default Value, as null does. What
  // follows the first value is not looked at: 12 xyz gives 12.
  Value document() {
    skipBlanks();
    if (atEnd()) return {};
    if (s[i] == '{' || s[i] == '[') {
      // The outermost container keeps what it completed, even when reading
      // stops inside it.
      Value outer;
      container(1, outer);
      return outer;
    }
    Value scalar;
    if (!value(0, scalar)) return {};
    return scalar;
  }

 private:
  bool atEnd() const { return i >= s.size(); }
  void skipBlanks() {
    while (!atEnd() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
      ++i;
  }

  // A value at s[i] inside a container nDepth deep (0: the document itself).
  bool value(int nDepth, Value& out) {
    if (atEnd()) return false;
    const char c = s[i];
    if (c == '{' || c == '[') {
      // One level too many drops the whole entry being read in the outermost container:
      // {"a":1,"b":[[[ and so on past level 1000 leaves just a.
      if (nDepth + 1 > kMaxDepth) return false;
      return container(nDepth + 1, out);
    }
    if (c == '"') {
      std::string cBytes;
      if (!string(cBytes)) return false;
      out = Value::string(cBytes);
      return true;
    }
    if (word("true")) {
      out = Value::logical(true);
      return true;
    }
    if (word("false")) {
      out = Value::logical(false);
      return true;
    }
    if (word("null")) {
      out = Value();
      return true;
    }
    return number(out);
  }

  bool word(std::string_view cWord) {
    // Nothing checks what comes after the word, so [truex takes true as an element and then stops
    // at the x, leaving [true].
    if (s.substr(i, cWord.size()) != cWord) return false;
    i += cWord.size();
    return true;
  }

  // An array or object at nDepth; out holds every element or entry
  // completed, also when the result is false.
  bool container(int nDepth, Value& out) {
    const bool lMap = s[i] == '{';
    ++i;
    std::vector<Value> aItems;
    std::vector<std::string> aKeys;
    std::unordered_map<std::string, std::size_t> aPositions;
    const auto finish = [&] {
      if (!lMap) {
        out = Value::array(aItems);
        return;
      }
      out = Value::map();
      for (std::size_t n = 0; n < aKeys.size(); ++n)
        out.mapRef().assign(aKeys[n], aItems[n]);
    };
    bool lComplete = false;
    skipBlanks();
    // A closer is accepted here or after an item, not after a comma: in [1,] it fails as a value,
    // and the list counts as incomplete.
    if (!atEnd() && s[i] == (lMap ? '}' : ']')) {
      ++i;
      lComplete = true;
    }
    while (!lComplete) {
      std::string cKey;
      if (lMap) {
        if (atEnd() || s[i] != '"' || !string(cKey)) break;
        skipBlanks();
        if (atEnd() || s[i] != ':') break;
        ++i;
        skipBlanks();
      }
      Value item;
      // With [1,[2,3 the inner list reports false and is not stored, so the outer one ends as [1].
      if (!value(nDepth, item)) break;
      if (!lMap) {
        aItems.push_back(std::move(item));
      } else if (auto found = aPositions.find(cKey); found != aPositions.end()) {
        // A repeated key keeps its first position and takes the last value: {"a":1,"b":2,"a":3}
        // gives a 3, then b 2.
        aItems[found->second] = std::move(item);
      } else {
        // The index has to be taken and the key copied before push_back moves cKey away.
        aPositions.emplace(cKey, aKeys.size());
        aKeys.push_back(std::move(cKey));
        aItems.push_back(std::move(item));
      }
      skipBlanks();
      if (atEnd()) break;
      const char c = s[i++];
      if (c == (lMap ? '}' : ']')) {
        lComplete = true;
      } else if (c == ',') {
        skipBlanks();
      } else {
        break;
      }
    }
    finish();
    return lComplete;
  }

  bool string(std::string& cOut) {
    ++i;  // the opening quotation mark
    while (!atEnd()) {
      const char c = s[i++];
      if (c == '"') return true;
      // Without the cast, where char is signed, bytes from 0x80 up would be negative and end the
      // string at its first accent.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        cOut += c;
        continue;
      }
      if (atEnd()) return false;
      const char cLetter = s[i++];
      switch (cLetter) {
        case '"':
        case '\\':
        case '/':
          cOut += cLetter;
          break;
        case 'b':
          cOut += '\b';
          break;
        case 'f':
          cOut += '\f';
          break;
        case 'n':
          cOut += '\n';
          break;
        case 'r':
          cOut += '\r';
          break;
        case 't':
          cOut += '\t';
          break;
        case 'u': {
          unsigned nUnit = 0;
          if (!hex4(nUnit)) return false;
          // A high surrogate and the escaped low one after it make one
          // character; a surrogate on its own is U+FFFD.
          if (nUnit >= 0xD800 && nUnit < 0xDC00 && s.size() - i >= 6 && s[i] == '\\' &&
              s[i + 1] == 'u') {
            const std::size_t nBack = i;
            i += 2;
            unsigned nLow = 0;
            if (hex4(nLow) && nLow >= 0xDC00 && nLow < 0xE000)
              nUnit = 0x10000 + ((nUnit - 0xD800) << 10) + (nLow - 0xDC00);
            else
              i = nBack;
          }
          putUtf8(cOut, nUnit);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  // Four hex digits at s[i] into nUnit.
  bool hex4(unsigned& nUnit) {
    if (s.size() - i < 4) return false;
    nUnit = 0;
    for (int n = 0; n < 4; ++n) {
      const char h = s[i++];
      unsigned nDigit;
      if (h >= '0' && h <= '9')
        nDigit = static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f')
        nDigit = static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        nDigit = static_cast<unsigned>(h - 'A' + 10);
      else
        return false;
      nUnit = nUnit * 16 + nDigit;
    }
    return true;
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // -? digits+ (. digits*)? ([eE] -? digits*)?
  bool number(Value& out) {
    const std::size_t nStart = i;
    const bool lNegative = s[i] == '-';
    if (lNegative) ++i;
    if (atEnd() || !isDigit(s[i])) return false;
    std::string cWhole;
    while (!atEnd() && isDigit(s[i]))
      cWhole += s[i++];
    bool lFloating = false;
    std::size_t nFraction = 0;
    if (!atEnd() && s[i] == '.') {
      // A point or an exponent letter is enough to make the number floating: 5. and 7e are doubles
      // with no decimals.
      lFloating = true;
      ++i;
      while (!atEnd() && isDigit(s[i])) {
        ++nFraction;
        ++i;
      }
    }
    bool lNegativeExponent = false;
    unsigned nExponent = 0;
    if (!atEnd() && (s[i] == 'e' || s[i] == 'E')) {
      lFloating = true;
      ++i;
      if (!atEnd() && s[i] == '-') {
        lNegativeExponent = true;
        ++i;
      }
      while (!atEnd() && isDigit(s[i])) {
        nExponent = nExponent >= kBigExponent ? kBigExponent
                                              : nExponent * 10 + static_cast<unsigned>(s[i] - '0');
        ++i;
      }
    }
    const std::string cText(s.substr(nStart, i - nStart));

    if (!lFloating) {
      // Without leading zeros, fewer digits mean a smaller number, and texts of equal length
      // compare as their numbers do. 000000000009223372036854775807 comes down to 19 digits and
      // fits; 9223372036854775808 does not and goes on to become a double with 0 decimals.
      const std::size_t nFirst = cWhole.find_first_not_of('0');
      const std::string cDigits = nFirst == std::string::npos ? "0" : cWhole.substr(nFirst);
      const std::string cLimit = lNegative ? "9223372036854775808" : "9223372036854775807";
      if (cDigits.size() < cLimit.size() ||
          (cDigits.size() == cLimit.size() && cDigits <= cLimit)) {
        std::int64_t nValue = 0;
        for (char c : cDigits)  // negative throughout, so that the least one fits
          nValue = nValue * 10 - (c - '0');
        out = Value::integer(lNegative ? nValue : -nValue);
        return true;
      }
    }
    // 2.5e-3 has 1 + 3 = 4 decimals. A positive exponent takes none away: 1.25E2 is 125 with 2
    // decimals.
    std::size_t nDecimals = nFraction + (lNegativeExponent ? nExponent : 0);
    if (nDecimals > kMaxDecimals) nDecimals = kMaxDecimals;
    // strtod gives the nearest double, infinity when too large and zero when
    // too small; it stops by itself where the number ends ("7e-").
    const double nValue = std::strtod(cText.c_str(), nullptr);
    out = Value::floating(nValue, static_cast<int>(nDecimals));
    return true;
  }

  std::string_view s;
  std::size_t i = 0;
};

void dumpString(std::string& out, std::string_view cBytes) {
  out += '"';
  for (char c : cBytes) {
    const auto b = static_cast<unsigned char>(c);
    // The backslash is written as hex too, so a dump has one reading: the byte C3 gives \xC3,
    // while a backslash followed by xC3 gives \x5CxC3.
    if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
      char aHex[8];
      std::snprintf(aHex, sizeof aHex, "\\x%02X", b);
      out += aHex;
    } else {
      out += c;
    }
  }
  out += '"';
}

void dump(std::string& out, const Value& uValue, int nIndent) {
  out.append(static_cast<std::size_t>(nIndent) * 2, ' ');
  char aText[160];
  switch (uValue.type()) {
    case Value::Type::Nil:
      out += "nil\n";
      return;
    case Value::Type::Logical:
      out += uValue.asLogical() ? "true\n" : "false\n";
      return;
    case Value::Type::Number:
      if (uValue.numberKind() == Value::NumberKind::Double) {
        const double nValue = uValue.asDouble();
        std::uint64_t nBits;
        // The bits tell doubles apart exactly: 1.5 shows 3FF8000000000000. Copying them avoids
        // reading a double through a pointer of another type.
        std::memcpy(&nBits, &nValue, sizeof nBits);
        std::snprintf(aText, sizeof aText, "double %.17g [%016" PRIX64 "] width %d decimals %d\n",
                      nValue, nBits, uValue.width(), uValue.decimals());
      } else {
        std::snprintf(aText, sizeof aText, "%s %" PRId64 " width %d\n",
                      uValue.numberKind() == Value::NumberKind::Int32 ? "int32" : "int64",
                      uValue.asInt64(), uValue.width());
      }
      out += aText;
      return;
    case Value::Type::String:
      out += "string ";
      dumpString(out, uValue.str());
      out += '\n';
      return;
    case Value::Type::Array: {
      const ValueArray& items = uValue.items();
      out += "array " + std::to_string(items.size()) + '\n';
      for (const Value& item : items)
        dump(out, item, nIndent + 1);
      return;
    }
    case Value::Type::Map: {
      const ValueMap& map = uValue.mapRef();
      out += "map " + std::to_string(map.size()) + '\n';
      // Entries go out in the map's own order, so two maps with the same entries in a different
      // order give different dumps.
      for (std::size_t n = 0; n < map.size(); ++n) {
        out.append(static_cast<std::size_t>(nIndent + 1) * 2, ' ');
        out += "key ";
        dumpString(out, map.keyAt(n));
        out += '\n';
        dump(out, map.valueAt(n), nIndent + 2);
      }
      return;
    }
    // Other types show only their letter, so two different values of one such type give the same
    // line.
    default:
      out += "type ";
      out += uValue.typeLetter();
      out += '\n';
  }
}

}  // namespace

Value plainReadJson(std::string_view cText) {
  return PlainReader(cText).document();
}

// No reply, a blank or unreadable one and null all become an empty map; a list or any other scalar
// comes through as it is.
Value plainReplyValue(std::optional<std::string_view> cReply) {
  if (!cReply) return Value::map();
  Value uValue = plainReadJson(*cReply);
  return uValue.isNil() ? Value::map() : uValue;
}

std::string treeDump(const Value& uValue) {
  std::string out;
  dump(out, uValue, 0);
  return out;
}

}  // namespace ws::test
