#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// One argument of a late-bound call: a text (sent as a BSTR) or a logical.
struct LateBoundArgument {
  std::string cText;
  bool lLogical = false;
  bool lIsLogical = false;

  static LateBoundArgument text(std::string cText) { return {std::move(cText), false, false}; }
  static LateBoundArgument logical(bool lValue) { return {{}, lValue, true}; }
};

// What one call gave: its status (an HRESULT, 0 for success), for a
// DISP_E_EXCEPTION the exception's own status and description, and the
// result as text with its variant type.
struct LateBoundResult {
  long nStatus = 0;
  long nExceptionCode = 0;
  std::string cDescription;        // UTF-8
  unsigned short nResultType = 0;  // VT_EMPTY when the member gave nothing
  std::string cResult;             // UTF-8; a number in decimal
  bool ok() const { return nStatus == 0; }
};

// A COM automation object of the system, created by its ProgID and called by
// member name through IDispatch (GetIDsOfNames, then Invoke), as the program's
// late-bound calls reach "MSXML2.XMLHTTP". COM is initialised on the calling
// thread for the object's life; every call comes from that thread.
class LateBoundObject {
 public:
  // Nothing, with the failing status and its text in failure, when the class
  // is not registered or cannot be made.
  static std::unique_ptr<LateBoundObject> create(std::string_view cProgId,
                                                 LateBoundResult& failure);
  ~LateBoundObject();
  LateBoundObject(const LateBoundObject&) = delete;
  LateBoundObject& operator=(const LateBoundObject&) = delete;

  // A method or property get, as a late-bound caller asks for both at once.
  LateBoundResult call(std::string_view cMember, const std::vector<LateBoundArgument>& aArgs = {});

 private:
  struct State;
  explicit LateBoundObject(std::unique_ptr<State> pState);
  std::unique_ptr<State> pState;
};

}  // namespace ws
