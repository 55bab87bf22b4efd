/*
 * Turns values into text in two forms: a short display text and a source-like literal. CVALTOCHAR
 * formats scalars itself and hands arrays and maps to VALUETOEXP, whose LiteralWriter walks them
 * recursively and comes back to CVALTOCHAR for the types it has no literal form for. Containers
 * met during the walk stay inside the writer, so the length cut in CVALTOCHAR falls on the
 * finished outer text, while VALUETOEXP itself does not cut by length.
 */
#include "ui/value_text.h"

#include <cstdio>
#include <unordered_set>

#include "core/date.h"
#include "core/number_text.h"
#include "core/text_encoding.h"
#include "core/value_map.h"

namespace ws {

namespace {

// A longer literal keeps 94 characters and gains the 6 of " ... }", so a cut text is exactly 100
// characters long. The two limits and that ending must change together.
constexpr std::size_t kCellTextLimit = 100;
constexpr std::size_t kCellTextKeep = 94;
// Literals of values nested deeper than this, or holding themselves, are cut
// to "{...}" so that no value can exhaust the stack or loop for ever.
constexpr int kMaxLiteralDepth = 2000;

class LiteralWriter {
 public:
  std::string write(const Value& uValue) {
    std::string out;
    append(out, uValue, 0);
    return out;
  }

 private:
  void append(std::string& out, const Value& uValue, int nDepth) {
    switch (uValue.type()) {
      // Nil adds nothing, but the separators still mark its place: an array of 1, Nil and 2
      // becomes {1,,2}.
      case Value::Type::Nil:
        return;
      case Value::Type::Array:
      case Value::Type::Map:
        appendContainer(out, uValue, nDepth);
        return;
      case Value::Type::String:
        out += STRINGTOLITERAL(uValue.str());
        return;
      case Value::Type::Date:
        out += "SToD(\"" + dateDigits(uValue.julian()) + "\")";
        return;
      case Value::Type::Timestamp:
        out += "SToT(\"" + timestampDigits(uValue) + "\")";
        return;
      default:
        out += CVALTOCHAR(uValue);
    }
  }

  void appendContainer(std::string& out, const Value& uValue, int nDepth) {
    // The depth test comes first, so a container refused for its depth is not entered in aOpen. A
    // failed insert means the container is already open further out; its entry must stay, hence
    // the return without an erase.
    if (nDepth >= kMaxLiteralDepth || !aOpen.insert(uValue.identity()).second) {
      out += "{...}";
      return;
    }
    if (uValue.isArray()) {
      out += '{';
      bool lFirst = true;
      for (const Value& item : uValue.items()) {
        if (!lFirst) out += ',';
        lFirst = false;
        append(out, item, nDepth + 1);
      }
      out += '}';
    } else if (uValue.mapRef().empty()) {
      // The arrow tells an empty map from an empty array, which is written {}.
      out += "{=>}";
    } else {
      out += "{ ";
      bool lFirst = true;
      for (const auto& entry : uValue.mapRef()) {
        if (!lFirst) out += ", ";
        lFirst = false;
        append(out, entry.key, nDepth + 1);
        out += " => ";
        append(out, entry.value, nDepth + 1);
      }
      out += " }";
    }
    // Closing the container lets it appear again beside itself: an array that holds x twice writes
    // x in full both times, and only x inside x is cut.
    aOpen.erase(uValue.identity());
  }

  // Seventeen digits, the date and then hhmmss and milliseconds: 3723004 ms ends the text with
  // 010203004. An empty date gives eight zeros here, not the blanks of dateDigits.
  static std::string timestampDigits(const Value& tValue) {
    const CalendarDate date = dateFromJulian(tValue.julian());
    const int ms = tValue.millisOfDay();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", date.nYear, date.nMonth,
                  date.nDay, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
  }

  std::unordered_set<const void*> aOpen;  // containers being written, to catch cycles
};

// The object's own text wins, then a cClassName member that is not Nil, and the class name is the
// fallback.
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
  // An empty date leaves the time alone, without the blank date pattern.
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
      std::string text = VALUETOEXP(uValue);
      // The limit counts characters, while substr needs bytes, so the cut length is converted
      // first.
      if (characterCount(text) > kCellTextLimit)
        text = text.substr(0, characterCutLength(text, kCellTextKeep)) + " ... }";
      return text;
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

std::string VALUETOEXP(const Value& uValue) {
  return LiteralWriter().write(uValue);
}

std::string STRINGTOLITERAL(std::string_view cText) {
  // A text with a line break goes straight to the escaped form; otherwise the first delimiter that
  // the text does not contain is used, so say "hi" is put between single quotes.
  const bool lLineBreak = cText.find_first_of("\r\n") != std::string_view::npos;
  if (!lLineBreak) {
    if (cText.find('"') == std::string_view::npos) return "\"" + std::string(cText) + "\"";
    if (cText.find('\'') == std::string_view::npos) return "'" + std::string(cText) + "'";
    if (cText.find(']') == std::string_view::npos) return "[" + std::string(cText) + "]";
  }
  std::string out = "E\"";
  for (char c : cText) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace ws
