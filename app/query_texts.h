#pragma once

#include <string_view>

namespace ws {

// What the queries show, in the program's own words. The accented letter is
// UTF-8, which the message boxes display as such.
inline constexpr std::string_view kNoConnectionText = "No Se Pudo Comprobar La Conexión a Internet";
inline constexpr std::string_view kSendFailedText = "No Se Pudo Enviar Solicitud";
inline constexpr std::string_view kInvalidReplyText = "Respuesa del servidor no valida";
inline constexpr std::string_view kAutomationTitle = "SIN CURL";
inline constexpr std::string_view kCurlTitle = "USANDO LA CURL";

}  // namespace ws
