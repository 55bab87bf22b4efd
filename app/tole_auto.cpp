/*
 * Wraps automation objects so that program code can create them and call their members by name.
 * CREATEOBJECT passes to TOleAuto::New, which prepares the thread, finds the class and wraps the
 * new object; call then converts the arguments to variants, invokes the member and converts the
 * result back, wrapping a returned object in turn. Both operations open a CallFrame first, record
 * their status, and on failure return what raiseError gives.
 */
#include "app/tole_auto.h"

#include <algorithm>
#include <vector>

#include "app/tole_auto_failures.h"
#include "automation/automation_registry.h"
#include "automation/automation_thread.h"
#include "runtime/call_frames.h"
#include "runtime/class_registry.h"
#include "runtime/error_launch.h"
#include "values/ascii_case.h"
#include "values/text_encoding.h"

namespace ws {

namespace {

// Member names are cut to this many characters before the look-up.
constexpr std::size_t kMaxMemberName = 63;

// Initialises the automation layer once per thread, on its first use, and
// takes the initialisation back when the thread ends.
class ThreadAutomation {
 public:
  ThreadAutomation() : lInitialised(succeeded(automationInitialize())) {}
  ~ThreadAutomation() {
    // Only a successful initialisation is taken back, so the two calls stay paired.
    if (lInitialised) automationUninitialize();
  }
  ThreadAutomation(const ThreadAutomation&) = delete;
  ThreadAutomation& operator=(const ThreadAutomation&) = delete;

 private:
  bool lInitialised;
};

void ensureThreadAutomation() {
  thread_local ThreadAutomation state;
}

HRESULT createByName(std::string_view cProgId, Ref<Dispatch>& pObject) {
  const std::u16string cWide = utf16FromAnsi(cProgId);
  ClassId clsid;
  const HRESULT nFound = cWide.starts_with(u'{')
                             ? clsidFromString(cWide, clsid)
                             : automationRegistry().clsidFromProgId(cWide, clsid);
  if (failed(nFound)) return nFound;
  return automationRegistry().createInstance(clsid, pObject);
}

// The program form of the arguments for a failure record: a secret argument
// keeps its place but not its value.
Value recordedArgs(std::span<const Value> aArgs, std::initializer_list<std::size_t> aSecretAt) {
  // Works on a copy, so the call itself still sends the real values. With five arguments and
  // secrets at 3 and 4, the record keeps the first three and shows "(secret)" twice; a position
  // past the end is ignored.
  std::vector<Value> aKept(aArgs.begin(), aArgs.end());
  for (std::size_t nAt : aSecretAt)
    if (nAt < aKept.size()) aKept[nAt] = Value::string("(secret)");
  return Value::array(std::move(aKept));
}

bool isSecret(std::size_t nAt, std::initializer_list<std::size_t> aSecretAt) {
  return std::find(aSecretAt.begin(), aSecretAt.end(), nAt) != aSecretAt.end();
}

}  // namespace

// Each class joins the registry with its first object; the base class joins
// first, as making a class makes its parent.
win_oleAuto::win_oleAuto(Ref<Dispatch> pObject) : hObj(std::move(pObject)) {
  static const int nClassNumber = joinClassRegistry("WIN_OLEAUTO");
  (void)nClassNumber;
}

TOleAuto::TOleAuto(Ref<Dispatch> pObject, std::string cProgId)
    : win_oleAuto(std::move(pObject)), cClassName(std::move(cProgId)) {
  static const int nClassNumber = joinClassRegistry("TOLEAUTO");
  (void)nClassNumber;
}

std::optional<Value> win_oleAuto::dataMember(std::string_view cName) const {
  if (equalIgnoringAsciiCase(cName, "__hObj")) return Value::pointer(hObj.get());
  return std::nullopt;
}

Value win_oleAuto::wrapSameClass(Ref<Dispatch> pObject) const {
  return Value::object(makeRef<win_oleAuto>(std::move(pObject)));
}

Value win_oleAuto::call(std::string_view cMember, std::span<const Value> aArgs,
                        std::initializer_list<std::size_t> aSecretAt) {
  // The same shortened, upper-case name goes to the frame, the look-up and the failure record.
  const std::string cName = asciiUpperCase(cMember.substr(0, kMaxMemberName));
  CallFrame oFrame(methodFrameName(className(), cName));
  for (std::size_t nAt = 0; nAt < aArgs.size(); ++nAt)
    oFrame.param(aArgs[nAt], isSecret(nAt, aSecretAt) ? Shown::Secret : Shown::Plain);

  DISPID nDispId = DISPID_UNKNOWN;
  // A wrapper with a null reference fails here with E_POINTER, so invoke below is reached only
  // with an object and a resolved id.
  const HRESULT nFound = hObj ? hObj->getIDsOfNames(utf16FromAnsi(cName), nDispId) : E_POINTER;
  if (failed(nFound)) {
    setLastAutomationStatus(nFound);
    return raiseError(memberNameFailure(nFound, cName, recordedArgs(aArgs, aSecretAt)));
  }

  // Automation expects positional arguments in reverse: (a, b, c) is sent as c, b, a.
  std::vector<Variant> aLastFirst;
  aLastFirst.reserve(aArgs.size());
  for (auto it = aArgs.rbegin(); it != aArgs.rend(); ++it)
    aLastFirst.push_back(variantFromValue(*it));
  Variant vResult;
  ExcepInfo excep;
  unsigned nArgError = 0;
  // Both flags are sent because a call by name does not tell a method from a property read.
  const HRESULT nCalled = hObj->invoke(nDispId, DISPATCH_METHOD | DISPATCH_PROPERTYGET, aLastFirst,
                                       &vResult, &excep, &nArgError);
  aLastFirst.clear();
  // The result must be converted before vResult is cleared. The lambda calls the virtual
  // wrapSameClass, so a TOleAuto yields TOleAuto objects.
  Value uResult = valueFromVariant(
      vResult, [this](Ref<Dispatch> pObject) { return wrapSameClass(std::move(pObject)); });
  vResult.clear();
  // Set after the conversion and the clears, so a status recorded during them does not replace
  // this call's, and before raiseError, so error handling finds it in place.
  setLastAutomationStatus(nCalled);

  if (failed(nCalled))
    return raiseError(memberCallFailure(nCalled, excep, cName, recordedArgs(aArgs, aSecretAt)));
  return uResult;
}

std::optional<Value> TOleAuto::dataMember(std::string_view cName) const {
  if (equalIgnoringAsciiCase(cName, "cClassName")) return Value::string(cClassName);
  return win_oleAuto::dataMember(cName);
}

Value TOleAuto::wrapSameClass(Ref<Dispatch> pObject) const {
  // The constructor is private, so the object is made with new here instead of makeRef. The name
  // is empty because the object came from a member call, not from a ProgID.
  return Value::object(Ref<TOleAuto>(new TOleAuto(std::move(pObject), {})));
}

Value TOleAuto::New(std::string_view cProgId) {
  CallFrame oFrame(methodFrameName("TOLEAUTO", "NEW"));
  oFrame.param(Value::string(cProgId));
  // Must come before createByName, which is where the automation layer is first put to use.
  ensureThreadAutomation();

  Ref<Dispatch> pObject;
  const HRESULT nStatus = createByName(cProgId, pObject);
  // Recorded on success too, so an earlier failure's status does not linger.
  setLastAutomationStatus(nStatus);
  if (failed(nStatus))
    return raiseError(creationFailure(nStatus, Value::array({Value::string(cProgId)})));
  return Value::object(Ref<TOleAuto>(new TOleAuto(std::move(pObject), std::string(cProgId))));
}

Value CREATEOBJECT(std::string_view cProgId) {
  return TOleAuto::New(cProgId);
}

}  // namespace ws
