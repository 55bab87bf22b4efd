#include "app/main_procedure.h"

#include <cstdio>

#include "app/recupera_info.h"
#include "app/recupera_info_curl.h"
#include "app/settings.h"
#include "runtime/call_frames.h"
#include "runtime/process_state.h"
#include "app/settings_file.h"
#include "ui/message_box.h"

namespace ws {

namespace {

// Without the service account neither query could send anything: the reason
// (naming the file, never a password) goes to standard error and to a message
// box once, and the run ends with exit code 1 before the first query. A
// user's file made from the template on this run is named the same way, so
// that the user knows where the account is kept.
bool accountSettingsUsable() {
  const SettingsPlaces places = settingsPlaces();
  const PreparedSettings prepared = prepareSettingsFile(places);
  if (prepared.lCreated) {
    const std::string cMade = "settings file " + prepared.file.string() + " made from " +
                              places.templateFile.string() +
                              "; the service account is read from it";
    std::fprintf(stderr, "wscheck: %s\n", cMade.c_str());
    MSGINFO({Value::string(cMade)});
  }
  const AccountSettings settings = prepared.cError.empty()
                                       ? readAccountSettings(prepared.file)
                                       : AccountSettings{std::nullopt, prepared.cError};
  if (settings.account) return true;
  std::fprintf(stderr, "wscheck: %s\n", settings.cError.c_str());
  MSGSTOP({Value::string(settings.cError)});
  ERRORLEVEL(1);
  return false;
}

}  // namespace

void MAIN(const std::vector<std::string>& aArgs) {
  CallFrame oFrame("MAIN");
  for (const std::string& cArg : aArgs)
    oFrame.param(Value::string(cArg));
  oFrame.mark();
  if (!accountSettingsUsable()) return;
  oFrame.mark();
  RECUPERAINFO();
  oFrame.mark();
  RECUPERAINFOCURL();
}

}  // namespace ws
