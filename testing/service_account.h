#pragma once

#include <optional>
#include <string>

#include "app/settings.h"
#include "testing/recorded_request.h"
#include "testing/scripted_reply.h"

namespace ws {

// The account the test service expects in the Basic credentials and the body
// is the program's own ServiceAccount (app/settings.h, a plain struct), so a
// test can hand one account to both.

// The Basic credentials token for an account: Base64 of user, colon, password.
std::string basicToken(const ServiceAccount& account);

// The refusal the service sends when a request's credentials or JSON body do
// not carry the account; nothing when they do.
std::optional<ScriptedReply> refusalFor(const RecordedRequest& request,
                                        const ServiceAccount& account);

}  // namespace ws
