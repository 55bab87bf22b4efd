/*
 * Drives a COM object through IDispatch for callers that work in UTF-8. create starts COM on the
 * calling thread, resolves the ProgID and passes the interface to the new object. Each call then
 * looks the member up by name, builds the variants, invokes and turns the outcome into a
 * LateBoundResult. Since COM is started and given back per thread, the object has to be destroyed
 * on the thread that created it.
 */
#include "automation/windows/late_bound_object.h"

// windows.h first: the COM headers stand on its definitions.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include <algorithm>

#include "platform/windows/system_text.h"
#include "platform/windows/wide_text.h"

namespace ws {

namespace {

// A BSTR made from UTF-8, freed with the variant that holds it.
VARIANT variantOf(const LateBoundArgument& argument) {
  VARIANT vArg;
  VariantInit(&vArg);
  if (argument.lIsLogical) {
    vArg.vt = VT_BOOL;
    vArg.boolVal = argument.lLogical ? VARIANT_TRUE : VARIANT_FALSE;
    return vArg;
  }
  const std::wstring cWide = wideFromUtf8(argument.cText);
  vArg.vt = VT_BSTR;
  // The explicit length keeps null characters inside the text, which a null-terminated copy would
  // cut off.
  vArg.bstrVal = SysAllocStringLen(cWide.data(), static_cast<UINT>(cWide.size()));
  return vArg;
}

void readResult(VARIANT& vResult, LateBoundResult& result) {
  // The type is recorded before any conversion, so the caller can still tell the number 5 from the
  // text "5".
  result.nResultType = vResult.vt;
  if (vResult.vt == VT_EMPTY || vResult.vt == VT_NULL) return;
  if (vResult.vt == VT_BSTR) {
    // A null BSTR counts as length 0 and gives an empty text.
    result.cResult = utf8FromWide({vResult.bstrVal, SysStringLen(vResult.bstrVal)});
    return;
  }
  VARIANT vText;
  VariantInit(&vText);
  // The conversion writes to a second variant and leaves vResult for the caller to clear. A value
  // that cannot become text leaves cResult unset, though nResultType still names its type.
  if (SUCCEEDED(VariantChangeType(&vText, &vResult, 0, VT_BSTR)))
    result.cResult = utf8FromWide({vText.bstrVal, SysStringLen(vText.bstrVal)});
  VariantClear(&vText);
}

}  // namespace

struct LateBoundObject::State {
  bool lComStarted = false;
  IDispatch* pDispatch = nullptr;
};

std::unique_ptr<LateBoundObject> LateBoundObject::create(std::string_view cProgId,
                                                         LateBoundResult& failure) {
  auto pState = std::make_unique<State>();
  const HRESULT nStarted = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE, a nested start, also succeeds and must be balanced. When the thread already runs
  // another threading model the call fails; COM remains usable, but this object must not
  // uninitialise it.
  pState->lComStarted = SUCCEEDED(nStarted);
  CLSID classId{};
  const std::wstring cWideProgId = wideFromUtf8(cProgId);
  HRESULT nStatus = CLSIDFromProgID(cWideProgId.c_str(), &classId);
  if (SUCCEEDED(nStatus))
    nStatus = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                               IID_IDispatch, reinterpret_cast<void**>(&pState->pDispatch));
  if (FAILED(nStatus)) {
    failure.nStatus = nStatus;
    failure.cDescription = systemMessageText(nStatus);
    // No object exists yet whose destructor would balance the start, so it is undone here.
    if (pState->lComStarted) CoUninitialize();
    return nullptr;
  }
  return std::unique_ptr<LateBoundObject>(new LateBoundObject(std::move(pState)));
}

LateBoundObject::LateBoundObject(std::unique_ptr<State> pState) : pState(std::move(pState)) {}

LateBoundObject::~LateBoundObject() {
  // The interface goes first, because CoUninitialize may unload the library that holds the
  // object's code. pDispatch is set here, as create builds the object only after CoCreateInstance
  // succeeded.
  pState->pDispatch->Release();
  if (pState->lComStarted) CoUninitialize();
}

LateBoundResult LateBoundObject::call(std::string_view cMember,
                                      const std::vector<LateBoundArgument>& aArgs) {
  LateBoundResult result;
  std::wstring cName = wideFromUtf8(cMember);
  LPOLESTR pName = cName.data();
  DISPID nId = DISPID_UNKNOWN;
  result.nStatus = pState->pDispatch->GetIDsOfNames(IID_NULL, &pName, 1, LOCALE_USER_DEFAULT, &nId);
  if (FAILED(result.nStatus)) {
    result.cDescription = systemMessageText(result.nStatus);
    return result;
  }
  // IDispatch takes the arguments last first.
  std::vector<VARIANT> aVariants;
  for (auto it = aArgs.rbegin(); it != aArgs.rend(); ++it)
    aVariants.push_back(variantOf(*it));
  // params points into the storage of aVariants, so the vector must not grow before Invoke
  // returns.
  DISPPARAMS params{aVariants.data(), nullptr, static_cast<UINT>(aVariants.size()), 0};
  VARIANT vResult;
  VariantInit(&vResult);
  EXCEPINFO excep{};
  UINT nArgError = 0;
  result.nStatus = pState->pDispatch->Invoke(nId, IID_NULL, LOCALE_USER_DEFAULT,
                                             DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params,
                                             &vResult, &excep, &nArgError);
  // The caller owns the arguments, so their strings are freed whether or not the call succeeded.
  for (VARIANT& vArg : aVariants)
    VariantClear(&vArg);
  if (result.nStatus == DISP_E_EXCEPTION) {
    if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
    // An object reports its error in scode or in wCode: with scode 0 and wCode 1004 the result is
    // 1004.
    result.nExceptionCode = excep.scode ? excep.scode : excep.wCode;
    if (excep.bstrDescription)
      result.cDescription =
          utf8FromWide({excep.bstrDescription, SysStringLen(excep.bstrDescription)});
    // The strings of an EXCEPINFO belong to the caller. SysFreeString accepts null, so texts the
    // object left out need no check.
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
  } else if (FAILED(result.nStatus)) {
    result.cDescription = systemMessageText(result.nStatus);
  } else {
    readResult(vResult, result);
  }
  // This comes after readResult has copied the text out, and it releases an object the call may
  // have returned.
  VariantClear(&vResult);
  return result;
}

}  // namespace ws
