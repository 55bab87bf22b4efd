#include "browser/expression_engine.h"

#include <QJSValue>
#include <string>

#include "browser/js_values.h"
#include "browser/script_watchdog.h"
#include "ui/display_text.h"

namespace ws {

ExpressionEngine::ExpressionEngine(std::chrono::milliseconds nLimit) : nTimeLimit(nLimit) {}

ExpressionEngine::Outcome ExpressionEngine::evaluate(std::string_view cText, const Value& oBrw,
                                                     const Value& oCol) {
  // The Function constructor parses the body on its own, so the text cannot
  // reach outside the function it is compiled into. The line break lets the
  // text end in a line comment.
  const QString cBody = QStringLiteral("return (") + qtDisplayText(cText) + QStringLiteral("\n);");
  ScriptWatchdog watchdog(oEngine, nTimeLimit);
  QJSValue jsFunction = oEngine.globalObject()
                            .property(QStringLiteral("Function"))
                            .callAsConstructor({QJSValue(QStringLiteral("oBrw")),
                                                QJSValue(QStringLiteral("oCol")), QJSValue(cBody)});
  if (jsFunction.isError() || !jsFunction.isCallable()) return {Status::Invalid, Value()};
  // A script may throw any value, not only an Error, so the call runs inside
  // a catch of the script's own that tells a throw from a result.
  const QJSValue jsOutcome =
      runner().call({jsFunction, jsFromValue(oEngine, oBrw), jsFromValue(oEngine, oCol)});
  if (jsOutcome.isError() || !jsOutcome.property(QStringLiteral("ok")).toBool())
    return {Status::Failed, Value()};
  // Reading the result back may run getters of the script's, so it stays
  // under the watchdog too.
  std::optional<Value> uResult = valueFromJs(jsOutcome.property(QStringLiteral("value")));
  if (!uResult || watchdog.fired()) return {Status::Failed, Value()};
  return {Status::Done, std::move(*uResult)};
}

QJSValue ExpressionEngine::runner() {
  if (jsRunner.isUndefined()) {
    jsRunner = oEngine.evaluate(QStringLiteral(
        "(function (f, oBrw, oCol) {"
        "  try { return {ok: true, value: f(oBrw, oCol)}; } catch (e) { return {ok: false}; }"
        "})"));
  }
  return jsRunner;
}

}  // namespace ws
