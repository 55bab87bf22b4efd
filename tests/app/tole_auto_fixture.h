#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/tole_auto.h"
#include "automation/automation_registry.h"
#include "runtime/error_record.h"
#include "runtime/protected_section.h"

namespace ws {

// An automation object scripted by the test: every name gets id 1 (or the
// scripted refusal), the names asked for and the arguments of the last call
// are kept, and a call answers with the scripted status, result and exception.
class ScriptedObject final : public Dispatch {
 public:
  HRESULT getIDsOfNames(std::u16string_view cName, DISPID& nDispId) override {
    aNamesAsked.emplace_back(cName);
    nDispId = 1;
    return nNameStatus;
  }
  HRESULT invoke(DISPID, std::uint16_t wFlags, std::span<const Variant> aArgs, Variant* pResult,
                 ExcepInfo* pExcepInfo, unsigned*) override {
    wLastFlags = wFlags;
    aLastArgsLastFirst.assign(aArgs.begin(), aArgs.end());
    if (pResult) *pResult = vResult;
    if (nInvokeStatus == DISP_E_EXCEPTION && pExcepInfo) *pExcepInfo = excep;
    return nInvokeStatus;
  }

  std::vector<std::u16string> aNamesAsked;
  std::vector<Variant> aLastArgsLastFirst;
  std::uint16_t wLastFlags = 0;
  HRESULT nNameStatus = S_OK;
  HRESULT nInvokeStatus = S_OK;
  Variant vResult;
  ExcepInfo excep;
};

// The record a failure raised by body carries out of a protected section;
// null when body raised nothing.
inline Ref<ErrorRecord> raisedBy(const std::function<void()>& body) {
  const std::optional<Value> uBroken = protectedSection(body);
  if (!uBroken || !uBroken->isObject()) return {};
  return Ref<ErrorRecord>(dynamic_cast<ErrorRecord*>(&uBroken->objectRef()));
}

// The fields every failed member call carries: the status as the OS code,
// the member name in upper case as the operation, and no permission.
inline void expectMemberCallFailure(const ErrorRecord& oError, HRESULT nStatus,
                                    std::string_view cOperation) {
  EXPECT_EQ(oError.SUBSYSTEM, Value::string("WINOLE"));
  EXPECT_EQ(oError.GENCODE, Value::integer(1));
  EXPECT_EQ(oError.SUBCODE, Value::integer(1007));
  EXPECT_EQ(oError.OSCODE, Value::integer(nStatus));
  EXPECT_EQ(oError.SEVERITY, Value::integer(2));
  EXPECT_EQ(oError.OPERATION, Value::string(cOperation));
  EXPECT_FALSE(oError.canSubstitute() || oError.canRetry() || oError.canDefault());
}

// A scripted object registered under a ProgID of its own for each test.
class ScriptedClass : public testing::Test {
 protected:
  static constexpr char kProgId[] = "Wscheck.Test.Scripted";
  static constexpr char kClassText[] = "{5F0C1E2D-3B4A-4968-8776-A5B4C3D2E1F0}";

  void SetUp() override {
    clsid = *ClassId::parse(std::u16string(std::begin(kClassText), std::end(kClassText) - 1));
    automationRegistry().registerClass(clsid, [this](Ref<Dispatch>& pInstance) {
      pInstance = pScripted;
      return S_OK;
    });
    automationRegistry().registerProgId(u"Wscheck.Test.Scripted", clsid);
  }
  void TearDown() override { automationRegistry().unregister(clsid); }

  // The wrapper CREATEOBJECT makes for the scripted object.
  TOleAuto& created() {
    uWrapper = CREATEOBJECT(kProgId);
    EXPECT_TRUE(uWrapper.isObject());
    return dynamic_cast<TOleAuto&>(uWrapper.objectRef());
  }

  ClassId clsid;
  Ref<ScriptedObject> pScripted{new ScriptedObject()};
  Value uWrapper;
};

}  // namespace ws
