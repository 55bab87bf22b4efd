#pragma once

#include <string>
#include <string_view>

namespace ws {

// Keeps credentials out of error reports, whatever form they are in.

// Adds a text that the report must never show (the account password, the
// Basic token, ...). Empty texts are ignored. Kept for the life of the
// process.
void registerReportSecret(std::string_view cSecret);
// Forgets every registered text (tests).
void forgetReportSecrets();

// The text with credentials replaced by the secret marker: every registered
// secret; the value of an Authorization header written as a name and a
// value in one text ("Authorization: Basic ...", "authorization=...", and
// the name and value of an array or map literal); and the token after the
// word Basic. Names are matched in any letter case.
std::string maskedForReport(std::string cText);

}  // namespace ws
