/*
 * Turns a Value tree into compact JSON text by recursive descent. One function picks the form by
 * type and hands arrays and maps to another, which calls back for each child, all appending to a
 * single string. The nesting depth and the set of open containers travel along, so cycles and
 * excessive depth end as null.
 */
#include "json/json_writer.h"

#include <cmath>
#include <unordered_set>

#include "json/json_reader.h"
#include "values/date.h"
#include "values/number_text.h"
#include "values/value_map.h"

namespace ws {

namespace {

class Writer {
 public:
  std::string write(const Value& uValue) {
    append(uValue, 0);
    return std::move(out);
  }

 private:
  void append(const Value& uValue, int nDepth) {
    switch (uValue.type()) {
      case Value::Type::Logical:
        out += uValue.asLogical() ? "true" : "false";
        return;
      case Value::Type::Number:
        appendNumber(uValue);
        return;
      case Value::Type::String:
        appendJsonString(out, uValue.str());
        return;
      case Value::Type::Date:
        appendJsonString(out, dateDigits(uValue.julian()));
        return;
      case Value::Type::Array:
      case Value::Type::Map:
        appendContainer(uValue, nDepth);
        return;
      default:
        out += "null";
    }
  }

  void appendNumber(const Value& nValue) {
    if (nValue.isInteger()) {
      out += std::to_string(nValue.asInt64());
    } else if (std::isfinite(nValue.asDouble())) {
      out += fixedText(nValue.asDouble(), nValue.decimals());
    } else {
      out += "null";
    }
  }

  void appendContainer(const Value& uValue, int nDepth) {
    // The outermost container has depth 0, so depth 999 is the last written with kJsonMaxDepth at
    // 1000. The depth test comes first, so a container refused for depth is never marked open; a
    // failed insert means this container encloses itself.
    if (nDepth >= kJsonMaxDepth || !aOpen.insert(uValue.identity()).second) {
      out += "null";
      return;
    }
    if (uValue.isArray()) {
      out += '[';
      bool lFirst = true;
      uValue.items().forEachElement([&](const Value& item) {
        if (!lFirst) out += ',';
        lFirst = false;
        append(item, nDepth + 1);
        return true;
      });
      out += ']';
    } else {
      out += '{';
      bool lFirst = true;
      for (const auto& entry : uValue.mapRef()) {
        if (!lFirst) out += ',';
        lFirst = false;
        appendJsonString(out, entry.key.str());
        out += ':';
        append(entry.value, nDepth + 1);
      }
      out += '}';
    }
    // Unmarked once written, so a container that appears twice side by side is written in full
    // both times.
    aOpen.erase(uValue.identity());
  }

  std::string out;
  std::unordered_set<const void*> aOpen;  // containers being written
};

}  // namespace

void appendJsonString(std::string& out, std::string_view cBytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (char c : cBytes) {
    // Plain char may be signed: without this cast, bytes from 0x80 up could be negative and pass
    // the test below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0x0F];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string writeJson(const Value& uValue) {
  return Writer().write(uValue);
}

}  // namespace ws
