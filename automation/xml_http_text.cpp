#include "automation/xml_http_text.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include "values/text_encoding.h"

namespace ws {

namespace {

// The encoding a Content-Type's charset names; UTF-8 when it names none or
// one the decoder does not know.
QStringConverter::Encoding encodingOf(const std::string& cContentType) {
  const QString cType = QString::fromLatin1(cContentType);
  const qsizetype nAt = cType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
  if (nAt < 0) return QStringConverter::Utf8;
  QString cName = cType.mid(nAt + 8).section(';', 0, 0).trimmed();
  cName.remove('"');
  return QStringConverter::encodingForName(cName.toLatin1().constData())
      .value_or(QStringConverter::Utf8);
}

// The decoder drops a byte-order mark that starts the text; a text that
// still starts with one (the transfer dropped the first) takes its road.
bool passesAsItStands(std::string_view cBody) {
  return !cBody.starts_with("\xEF\xBB\xBF") && isWellFormedUtf8(cBody);
}

std::u16string decodedText(QStringConverter::Encoding eEncoding, std::string_view cBody) {
  QStringDecoder decoder(eEncoding);
  const QString cText = decoder(QByteArrayView(cBody.data(), static_cast<qsizetype>(cBody.size())));
  return cText.toStdU16String();
}

}  // namespace

std::u16string decodedResponseText(const std::string& cContentType, std::string_view cBody) {
  return decodedText(encodingOf(cContentType), cBody);
}

Variant responseTextOf(const std::string& cContentType, const Value& uBody) {
  const std::string_view cBody = uBody.str();
  const QStringConverter::Encoding eEncoding = encodingOf(cContentType);
  if (eEncoding == QStringConverter::Utf8 && passesAsItStands(cBody))
    return Variant::ofUtf8Text(uBody.isString() ? uBody : Value::string(""));
  return Variant::ofBstr(decodedText(eEncoding, cBody));
}

}  // namespace ws
