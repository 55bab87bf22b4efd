/*
 * Checks a recorded request against one account and builds the JSON refusal for it. refusalFor()
 * goes from the Basic header to the content type, the shape of the body and the account fields in
 * it, and the first failure decides the status. Wrong credentials in the header therefore give 401
 * even when the body is broken as well.
 */
#include "testing/service_account.h"

#include <openssl/evp.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace ws {
namespace {

ScriptedReply refusal(int nStatus, const std::string& cMessage) {
  const nlohmann::json reply = {{"estado", "error"}, {"mensaje", cMessage}};
  return ScriptedReply{nStatus, "application/json", reply.dump(), ReplyFault::None};
}

// The text "2024" passes; the number 2024 does not.
bool isYearText(const nlohmann::json& year) {
  if (!year.is_string()) return false;
  const std::string& cYear = year.get_ref<const std::string&>();
  return cYear.size() == 4 &&
         std::all_of(cYear.begin(), cYear.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool holdsText(const nlohmann::json& fields, const char* cKey, const std::string& cExpected) {
  const auto it = fields.find(cKey);
  return it != fields.end() && it->is_string() && it->get_ref<const std::string&>() == cExpected;
}

}  // namespace

std::string basicToken(const ServiceAccount& account) {
  const std::string cCredentials = account.cUser + ":" + account.cPassword;
  // Base64 turns each started group of three bytes into four characters, and EVP_EncodeBlock()
  // adds a terminator. Five bytes need 4 * (7 / 3) + 1 = 9, and nLength is then 8, without the
  // terminator.
  std::vector<unsigned char> aEncoded(4 * ((cCredentials.size() + 2) / 3) + 1);
  const int nLength =
      EVP_EncodeBlock(aEncoded.data(), reinterpret_cast<const unsigned char*>(cCredentials.data()),
                      static_cast<int>(cCredentials.size()));
  return std::string(reinterpret_cast<const char*>(aEncoded.data()),
                     static_cast<std::size_t>(nLength));
}

std::optional<ScriptedReply> refusalFor(const RecordedRequest& request,
                                        const ServiceAccount& account) {
  if (request.header("Authorization") != "Basic " + basicToken(account))
    return refusal(401, "Credenciales no válidas");
  const std::optional<std::string> cType = request.header("Content-Type");
  if (!cType || !cType->starts_with("application/json"))
    return refusal(415, "Se espera un cuerpo JSON");
  // With exceptions off, broken JSON yields a discarded value, which is no object. That test must
  // come first, because value() throws on anything but an object; a missing "ano" becomes null and
  // fails isYearText().
  const nlohmann::json fields = nlohmann::json::parse(request.cBody, nullptr, false);
  if (!fields.is_object() || !isYearText(fields.value("ano", nlohmann::json())))
    return refusal(400, "Cuerpo JSON no válido");
  if (!holdsText(fields, "usua", account.cUser) || !holdsText(fields, "pass", account.cPassword))
    return refusal(401, "Usuario o contraseña no válidos");
  return std::nullopt;
}

}  // namespace ws
