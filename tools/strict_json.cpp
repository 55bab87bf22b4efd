/*
 * Runs Qt's JSON parser over a body only for its verdict and turns a parse error into an offset
 * and a reason.
 */
#include "tools/strict_json.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace ws {

std::optional<StrictJsonFault> strictJsonFault(std::string_view cBody) {
  QJsonParseError error{};
  // fromRawData wraps the body without copying it; the parsed document is dropped.
  QJsonDocument::fromJson(
      QByteArray::fromRawData(cBody.data(), static_cast<qsizetype>(cBody.size())), &error);
  if (error.error == QJsonParseError::NoError || error.error == QJsonParseError::GarbageAtEnd ||
      error.error == QJsonParseError::DocumentTooLarge)
    return std::nullopt;
  return StrictJsonFault{static_cast<std::size_t>(error.offset), error.errorString().toStdString()};
}

}  // namespace ws
