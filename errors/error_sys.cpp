#include "errors/error_sys.h"

#include <span>

#include "errors/error_handler.h"
#include "runtime/call_frames.h"
#include "runtime/error_launch.h"

namespace ws {

namespace {

// The record the block was called with. The launch always passes one; any
// other argument is itself reported, as the argument of an unknown failure.
Ref<ErrorRecord> recordOf(std::span<const Value> aArgs) {
  if (!aArgs.empty() && aArgs[0].isObject()) {
    if (auto* pRecord = dynamic_cast<ErrorRecord*>(&aArgs[0].objectRef()))
      return Ref<ErrorRecord>(pRecord);
  }
  Ref<ErrorRecord> oError = makeErrorRecord("BASE", kGenUnknown, 0, "ERRORBLOCK");
  oError->ARGS = Value::array(std::vector<Value>(aArgs.begin(), aArgs.end()));
  return oError;
}

}  // namespace

void ERRORSYS() {
  ERRORBLOCK(makeBlock(
      [](std::span<const Value> aArgs) {
        CallFrame frame(blockFrameName("ERRORSYS"));
        if (!aArgs.empty()) frame.param(aArgs[0]);
        return ERRORDIALOG(recordOf(aArgs));
      },
      "ERRORSYS"));
}

}  // namespace ws
