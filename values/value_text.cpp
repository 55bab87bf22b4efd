#include "values/value_text.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <unordered_set>

#include "values/date.h"
#include "values/number_text.h"
#include "values/text_encoding.h"
#include "values/value_map.h"

namespace ws {

namespace {

constexpr std::size_t kCellTextLimit = 100;
constexpr std::size_t kCellTextKeep = 94;
// Literals of values nested deeper than this, or holding themselves, are cut
// to "{...}" so that no value can exhaust the stack or loop for ever.
constexpr int kMaxLiteralDepth = 2000;

void appendStringLiteral(BoundedText& out, std::string_view cText);

// Writes a literal into a bounded text and stops as soon as the text is full,
// so a value of any size costs no more than its budget.
class LiteralWriter {
 public:
  explicit LiteralWriter(BoundedText& oOut) : out(oOut) {}
  // Unbounded, and handing its text to oSink as it goes.
  LiteralWriter(BoundedText& oOut, std::ostream& oSink) : out(oOut), pSink(&oSink) {}

  void write(const Value& uValue) {
    append(uValue, 0);
    drain(0);
  }

 private:
  void append(const Value& uValue, int nDepth) {
    switch (uValue.type()) {
      case Value::Type::Nil:
        return;
      case Value::Type::Array:
      case Value::Type::Map:
        appendContainer(uValue, nDepth);
        return;
      case Value::Type::String:
        appendStringLiteral(out, uValue.str());
        return;
      case Value::Type::Date:
        out.append("SToD(\"" + dateDigits(uValue.julian()) + "\")");
        return;
      case Value::Type::Timestamp:
        out.append("SToT(\"" + timestampDigits(uValue) + "\")");
        return;
      default:
        out.append(CVALTOCHAR(uValue));
    }
  }

  void appendContainer(const Value& uValue, int nDepth) {
    // An empty container without a block is in no cycle: asking its
    // identity would make it a block, one per element of a reply of them.
    if (uValue.hasNoBlockYet() && nDepth < kMaxLiteralDepth) {
      out.append(uValue.isArray() ? "{}" : "{=>}");
      return;
    }
    if (nDepth >= kMaxLiteralDepth || !aOpen.insert(uValue.identity()).second) {
      out.append("{...}");
      return;
    }
    if (uValue.isArray()) {
      out.append('{');
      bool lFirst = true;
      uValue.items().forEachElement([&](const Value& item) {
        if (out.full()) return false;
        if (!lFirst) out.append(',');
        lFirst = false;
        append(item, nDepth + 1);
        drain(kDrainBytes);
        return true;
      });
      out.append('}');
    } else if (uValue.mapRef().empty()) {
      out.append("{=>}");
    } else {
      out.append("{ ");
      bool lFirst = true;
      for (const auto& entry : uValue.mapRef()) {
        if (out.full()) break;
        if (!lFirst) out.append(", ");
        lFirst = false;
        append(entry.key, nDepth + 1);
        out.append(" => ");
        append(entry.value, nDepth + 1);
        drain(kDrainBytes);
      }
      out.append(" }");
    }
    aOpen.erase(uValue.identity());
  }

  static std::string timestampDigits(const Value& tValue) {
    const CalendarDate date = dateFromJulian(tValue.julian());
    const int ms = tValue.millisOfDay();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", date.nYear, date.nMonth,
                  date.nDay, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
  }

  // With a sink, the text goes there once it is this long, so that the
  // literal of a large reply is never held whole beside the reply.
  static constexpr std::size_t kDrainBytes = 64 * 1024;
  void drain(std::size_t nFrom) {
    if (!pSink || out.text().size() < nFrom) return;
    pSink->write(out.text().data(), static_cast<std::streamsize>(out.text().size()));
    out = BoundedText(BoundedText::kUnbounded);
  }

  BoundedText& out;
  std::ostream* pSink = nullptr;
  std::unordered_set<const void*> aOpen;  // containers being written, to catch cycles
};

// The quoted form of a string, written piece by piece. The quotes are chosen
// by the whole text when the literal may take all of it, else by its first
// kQuoteScan bytes, so that a literal cut at any budget starts as the whole
// literal does for every string up to that length, and a longer one is never
// read past it.
constexpr std::size_t kQuoteScan = 4 * kCellTextBudget;

void appendStringLiteral(BoundedText& out, std::string_view cText) {
  if (out.full()) return;
  const std::string_view cSeen =
      cText.substr(0, std::min(cText.size(), std::max(out.room(), kQuoteScan)));
  const bool lLineBreak = cSeen.find_first_of("\r\n") != std::string_view::npos;
  if (!lLineBreak) {
    for (const char* cQuotes : {"\"\"", "''", "[]"}) {
      if (cSeen.find(cQuotes[1]) != std::string_view::npos) continue;
      out.append(cQuotes[0]);
      out.append(cText);
      out.append(cQuotes[1]);
      return;
    }
  }
  out.append("E\"");
  while (!cText.empty() && !out.full()) {
    const std::size_t nPlain = cText.find_first_of("\"\n\r");
    out.append(cText.substr(0, nPlain));
    if (nPlain == std::string_view::npos) break;
    const char c = cText[nPlain];
    out.append(c == '"' ? "\\\"" : c == '\n' ? "\\n" : "\\r");
    cText.remove_prefix(nPlain + 1);
  }
  out.append('"');
}

std::string objectText(const Object& oObject) {
  if (auto text = oObject.asText()) return *text;
  if (auto member = oObject.dataMember("cClassName")) {
    if (!member->isNil()) return CVALTOCHAR(*member);
  }
  return oObject.className();
}

}  // namespace

std::string timestampText(const Value& tValue) {
  const int ms = tValue.millisOfDay();
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  if (tValue.julian() <= 0) return time;
  return dateText(tValue.julian()) + " " + time;
}

std::string CVALTOCHAR(const Value& uValue) {
  switch (uValue.type()) {
    case Value::Type::String:
      return std::string(uValue.str());
    case Value::Type::Date:
      return dateText(uValue.julian());
    case Value::Type::Timestamp:
      return timestampText(uValue);
    case Value::Type::Logical:
      return uValue.asLogical() ? ".T." : ".F.";
    case Value::Type::Number:
      return numberTextTrimmed(uValue);
    case Value::Type::Block:
      return "{|| ... }";
    case Value::Type::Array:
    case Value::Type::Map: {
      BoundedText text(kCellTextLimit);
      LiteralWriter(text).write(uValue);
      if (!text.full()) return std::move(text).finish();
      return boundedPrefix(text.text(), kCellTextKeep) + " ... }";
    }
    case Value::Type::Object:
      return objectText(uValue.objectRef());
    case Value::Type::Pointer: {
      char text[32];
      std::snprintf(
          text, sizeof text, "0x%llx",
          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(uValue.pointerValue())));
      return text;
    }
    case Value::Type::Symbol:
      return "@" + std::string(uValue.str()) + "()";
    default:
      return "";
  }
}

std::string boundedPlainText(const Value& uValue, std::size_t nMaxChars) {
  if (uValue.isString()) return boundedCopy(uValue.str(), nMaxChars);
  return boundedCopy(CVALTOCHAR(uValue), nMaxChars);
}

std::string VALUETOEXP(const Value& uValue) {
  return boundedLiteral(uValue, BoundedText::kUnbounded);
}

void writeLiteral(std::ostream& oOut, const Value& uValue) {
  BoundedText text(BoundedText::kUnbounded);
  LiteralWriter(text, oOut).write(uValue);
}

std::string boundedLiteral(const Value& uValue, std::size_t nMaxChars) {
  BoundedText text(nMaxChars);
  LiteralWriter(text).write(uValue);
  return std::move(text).finish();
}

std::string STRINGTOLITERAL(std::string_view cText) {
  BoundedText text(BoundedText::kUnbounded);
  appendStringLiteral(text, cText);
  return std::move(text).finish();
}

}  // namespace ws
