#include "app/main_procedure.h"

#include "app/recupera_info.h"
#include "app/recupera_info_curl.h"
#include "core/call_frames.h"

namespace ws {

void MAIN(const std::vector<std::string>& aArgs) {
  CallFrame oFrame("MAIN");
  for (const std::string& cArg : aArgs)
    oFrame.param(Value::string(cArg));
  oFrame.mark();
  RECUPERAINFO();
  oFrame.mark();
  RECUPERAINFOCURL();
}

}  // namespace ws
