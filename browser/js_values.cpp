/*
 * Two recursive walkers translate between Values and script values, one for each direction. Going
 * to the script, a set of open containers breaks cycles; coming back, a path of open objects does
 * so, while a running count and a depth check bound the work. Once a bound is passed, lFits stays
 * false, the loops stop and the whole conversion gives nothing rather than a partial result. This
 * state belongs to one conversion, so each call makes a new walker.
 */
#include "browser/js_values.h"

#include <QDateTime>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QTimeZone>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "ui/display_text.h"
#include "values/date.h"
#include "values/value_map.h"
#include "values/value_text.h"

namespace ws {

namespace {

// Up to here a double holds every whole number exactly; 2^53 + 1 already reads as 2^53.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53
constexpr int kMaxDecimals = 20;
constexpr std::int32_t kMillisPerDay = 86'400'000;

QDateTime localDateTime(std::int32_t nJulian, std::int32_t nMillisOfDay) {
  const CalendarDate date = dateFromJulian(nJulian);
  // The clamp keeps the time between 00:00:00.000 and 23:59:59.999, as a QTime outside the day is
  // invalid.
  return QDateTime(QDate(date.nYear, date.nMonth, date.nDay),
                   QTime::fromMSecsSinceStartOfDay(std::clamp(nMillisOfDay, 0, kMillisPerDay - 1)));
}

class ToScript {
 public:
  explicit ToScript(QJSEngine& engine) : oEngine(engine) {}

  QJSValue convert(const Value& uValue) {
    switch (uValue.type()) {
      case Value::Type::Nil:
        return QJSValue(QJSValue::NullValue);
      case Value::Type::Logical:
        return QJSValue(uValue.asLogical());
      case Value::Type::Number:
        return QJSValue(uValue.asDouble());
      case Value::Type::String:
        return QJSValue(qtDisplayText(uValue.str()));
      case Value::Type::Date:
        // Julian day 0 is the empty date, which no Date object can stand for.
        if (uValue.julian() == 0) return QJSValue(QJSValue::NullValue);
        return oEngine.toScriptValue(localDateTime(uValue.julian(), 0));
      case Value::Type::Timestamp:
        return oEngine.toScriptValue(localDateTime(uValue.julian(), uValue.millisOfDay()));
      case Value::Type::Array:
      case Value::Type::Map:
        return container(uValue);
      default:
        return QJSValue(qtDisplayText(CVALTOCHAR(uValue)));
    }
  }

 private:
  QJSValue container(const Value& uValue) {
    // Containers are told apart by identity, not content. A failed insert means the walk is
    // already inside this one, and going on would recurse without end.
    if (!aOpen.insert(uValue.identity()).second) return QJSValue(QJSValue::NullValue);
    QJSValue jsResult;
    if (uValue.isArray()) {
      const auto& aItems = uValue.items();
      jsResult = oEngine.newArray(static_cast<quint32>(aItems.size()));
      for (std::size_t i = 0; i < aItems.size(); ++i)
        jsResult.setProperty(static_cast<quint32>(i), convert(aItems[i]));
    } else {
      jsResult = oEngine.newObject();
      for (const auto& entry : uValue.mapRef())
        jsResult.setProperty(qtDisplayText(entry.key.str()), convert(entry.value));
    }
    // Closed again, so that a container that appears twice side by side is converted both times.
    aOpen.erase(uValue.identity());
    return jsResult;
  }

  QJSEngine& oEngine;
  std::unordered_set<const void*> aOpen;  // containers on the path being converted
};

// Counts the digits after the point in the shortest fixed text that reads back as the same double:
// 0.25 gives 2, while 1e-25 has 25 and is capped at 20.
int shortestDecimals(double nValue) {
  char aText[400];
  const auto result = std::to_chars(aText, aText + sizeof aText, nValue, std::chars_format::fixed);
  if (result.ec != std::errc()) return kMaxDecimals;
  const std::string_view cText(aText, result.ptr);
  const auto nPoint = cText.find('.');
  if (nPoint == std::string_view::npos) return 0;
  return std::min(kMaxDecimals, static_cast<int>(cText.size() - nPoint - 1));
}

Value numberFromScript(double nValue) {
  // 3.0 becomes the integer 3; 1e300 is whole but past the limit, so it stays floating with 0
  // decimals, as do infinities and NaN.
  if (std::isfinite(nValue) && std::trunc(nValue) == nValue &&
      std::fabs(nValue) <= kLargestExactInteger)
    return Value::integer(static_cast<std::int64_t>(nValue));
  return Value::floating(nValue, std::isfinite(nValue) ? shortestDecimals(nValue) : 0);
}

Value dateFromScript(const QJSValue& jsDate) {
  const QDateTime when = jsDate.toDateTime().toLocalTime();
  // An invalid Date, such as new Date(NaN), becomes the empty date.
  if (!when.isValid()) return Value::date(0);
  const QDate day = when.date();
  const std::int32_t nJulian = julianFromDate(day.year(), day.month(), day.day());
  const int nMillis = when.time().msecsSinceStartOfDay();
  // A timestamp at exactly midnight therefore comes back from a round trip as a plain date.
  return nMillis == 0 ? Value::date(nJulian) : Value::timestamp(nJulian, nMillis);
}

class FromScript {
 public:
  std::optional<Value> convert(const QJSValue& jsValue) {
    if (!lFits) return std::nullopt;
    Value uResult = value(jsValue, 0);
    if (!lFits) return std::nullopt;
    return uResult;
  }

 private:
  bool count() {
    if (++nValues > kMaxScriptValues) lFits = false;
    return lFits;
  }

  Value value(const QJSValue& jsValue, int nDepth) {
    if (!count()) return Value();
    if (jsValue.isBool()) return Value::logical(jsValue.toBool());
    if (jsValue.isNumber()) return numberFromScript(jsValue.toNumber());
    if (jsValue.isString()) return Value::string(utf8Bytes(jsValue.toString()));
    if (jsValue.isDate()) return dateFromScript(jsValue);
    if (jsValue.isCallable() || !jsValue.isObject()) return Value();
    // The outermost value has depth 0, so 1000 containers can nest and a scalar may still sit in
    // the innermost one.
    if (nDepth >= kMaxScriptDepth) {
      lFits = false;
      return Value();
    }
    if (isOpen(jsValue)) return Value();
    aPath.push_back(jsValue);
    Value uResult = jsValue.isArray() ? array(jsValue, nDepth) : map(jsValue, nDepth);
    aPath.pop_back();
    return uResult;
  }

  bool isOpen(const QJSValue& jsValue) const {
    return std::any_of(aPath.begin(), aPath.end(),
                       [&](const QJSValue& jsOpen) { return jsOpen.strictlyEquals(jsValue); });
  }

  Value array(const QJSValue& jsArray, int nDepth) {
    const double nLength = jsArray.property(QStringLiteral("length")).toNumber();
    // Checked before memory is reserved, since a script can give an array a huge length without
    // any items. The negated comparison also refuses NaN. The array itself is already counted, so
    // an outermost one may have 999,999 items.
    if (!(nLength >= 0) || nLength > static_cast<double>(kMaxScriptValues - nValues)) {
      lFits = false;
      return Value();
    }
    std::vector<Value> aItems;
    aItems.reserve(static_cast<std::size_t>(nLength));
    for (quint32 i = 0; i < static_cast<quint32>(nLength) && lFits; ++i)
      aItems.push_back(value(jsArray.property(i), nDepth + 1));
    return Value::array(std::move(aItems));
  }

  Value map(const QJSValue& jsObject, int nDepth) {
    Value hResult = Value::map();
    QJSValueIterator it(jsObject);
    while (lFits && it.hasNext()) {
      it.next();
      hResult.mapRef().assign(utf8Bytes(it.name()), value(it.value(), nDepth + 1));
    }
    return hResult;
  }

  std::vector<QJSValue> aPath;  // objects on the path being converted
  std::size_t nValues = 0;
  bool lFits = true;
};

}  // namespace

QJSValue jsFromValue(QJSEngine& engine, const Value& uValue) {
  return ToScript(engine).convert(uValue);
}

std::optional<Value> valueFromJs(const QJSValue& jsValue) {
  return FromScript().convert(jsValue);
}

}  // namespace ws
