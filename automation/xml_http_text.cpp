#include "automation/xml_http_text.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <optional>

#include "values/text_encoding.h"

namespace ws {

namespace {

// The encoding a Content-Type's charset names; none when it names none or
// one the decoder does not know.
std::optional<QStringConverter::Encoding> charsetOf(const std::string& cContentType) {
  const QString cType = QString::fromLatin1(cContentType);
  const qsizetype nAt = cType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
  if (nAt < 0) return std::nullopt;
  QString cName = cType.mid(nAt + 8).section(';', 0, 0).trimmed();
  cName.remove('"');
  return QStringConverter::encodingForName(cName.toLatin1().constData());
}

// The decoder drops a byte-order mark that starts the text; a text that
// still starts with one (the transfer dropped the first) takes its road.
bool passesAsItStands(std::string_view cBody) {
  return !cBody.starts_with("\xEF\xBB\xBF") && isWellFormedUtf8(cBody);
}

}  // namespace

std::u16string decodedResponseText(const std::string& cContentType, std::string_view cBody) {
  QStringDecoder decoder(charsetOf(cContentType).value_or(QStringConverter::Utf8));
  const QString cText = decoder(QByteArrayView(cBody.data(), static_cast<qsizetype>(cBody.size())));
  return cText.toStdU16String();
}

Variant responseTextOf(const std::string& cContentType, const Value& uBody) {
  const std::string_view cBody = uBody.str();
  if (charsetOf(cContentType).value_or(QStringConverter::Utf8) == QStringConverter::Utf8 &&
      passesAsItStands(cBody))
    return Variant::ofUtf8Text(uBody.isString() ? uBody : Value::string(""));
  return Variant::ofBstr(decodedResponseText(cContentType, cBody));
}

}  // namespace ws
