#include "app/main_procedure.h"

#include "core/call_frames.h"

namespace ws {

void MAIN(const std::vector<std::string>& aArgs) {
  CallFrame oFrame("MAIN");
  for (const std::string& cArg : aArgs)
    oFrame.param(Value::string(cArg));
  // Runs RECUPERAINFO to its end, then RECUPERAINFOCURL; the queries are
  // added here as they are built.
}

}  // namespace ws
