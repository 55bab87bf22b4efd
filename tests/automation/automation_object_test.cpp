/*
 * Drives DispatchObject through a small subclass whose constructor registers three members as
 * lambdas. A call goes from a name to an id through getIDsOfNames, then from the id, call flags
 * and arguments through invoke to the lambda. The lambda's status comes back from invoke, and its
 * result goes into the caller's Variant. The Take member keeps its arguments in aReceived, so
 * order and dereferencing can be checked after the call.
 */
#include "automation/automation_object.h"

#include <gtest/gtest.h>

#include <vector>

namespace ws {
namespace {

// Records what each call received; "Fail" raises an exception.
class Recorder final : public DispatchObject {
 public:
  Recorder() {
    // Ids follow the order of registration, starting at 1: Take is 1, Size 2 and Fail 3. The tests
    // use these numbers directly, so a new member belongs at the end. Take accepts from 0 to 3
    // arguments.
    addMember(u"Take", MemberKind::Method, 0, 3,
              [this](const std::vector<Variant>& aArgs, Variant& vResult, ExcepInfo*) {
                aReceived = aArgs;
                vResult = Variant::ofInteger(VT_I4, static_cast<std::int64_t>(aArgs.size()));
                return S_OK;
              });
    addMember(u"Size", MemberKind::PropertyGet, 0, 0,
              [](const std::vector<Variant>&, Variant& vResult, ExcepInfo*) {
                vResult = Variant::ofInteger(VT_I4, 7);
                return S_OK;
              });
    addMember(u"Fail", MemberKind::Method, 0, 0,
              [](const std::vector<Variant>&, Variant&, ExcepInfo* pExcep) {
                return raiseException(pExcep, E_INVALIDARG, u"rec", u"refused");
              });
  }
  std::vector<Variant> aReceived;
};

constexpr std::uint16_t kMethodOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

TEST(DispatchObject, namesAreFoundInAnyLetterCase) {
  Recorder recorder;
  const std::pair<std::u16string, DISPID> cases[] = {
      {u"Take", 1}, {u"TAKE", 1}, {u"take", 1}, {u"size", 2}, {u"FAIL", 3},
  };
  for (const auto& [cName, nExpected] : cases) {
    DISPID nId = 0;
    EXPECT_EQ(recorder.getIDsOfNames(cName, nId), S_OK);
    EXPECT_EQ(nId, nExpected);
  }
}

TEST(DispatchObject, unknownNameIsRefused) {
  Recorder recorder;
  DISPID nId = 0;
  EXPECT_EQ(recorder.getIDsOfNames(u"Takes", nId), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(recorder.getIDsOfNames(u"", nId), DISP_E_UNKNOWNNAME);
  // The variable started at 0, so this shows that a failed lookup overwrites the id and does not
  // leave the old value standing.
  EXPECT_EQ(nId, DISPID_UNKNOWN);
}

TEST(DispatchObject, argumentsLaidOutLastFirstReachTheMemberFirstFirst) {
  Recorder recorder;
  // Automation callers pass arguments in reverse, so the integer 1 at the end of this array is the
  // first argument and must arrive as aReceived[0].
  const Variant aLastFirst[] = {Variant::ofBstr(u"third"), Variant::ofBool(false),
                                Variant::ofInteger(VT_I4, 1)};
  Variant vResult;
  ASSERT_EQ(recorder.invoke(1, kMethodOrGet, aLastFirst, &vResult, nullptr, nullptr), S_OK);
  ASSERT_EQ(recorder.aReceived.size(), 3u);
  EXPECT_EQ(recorder.aReceived[0].nInt, 1);
  EXPECT_EQ(recorder.aReceived[1].vt, VT_BOOL);
  EXPECT_EQ(recorder.aReceived[2].bstrVal, u"third");
  EXPECT_EQ(vResult.nInt, 3);
}

TEST(DispatchObject, argumentsByReferenceAreReadThrough) {
  Recorder recorder;
  const Variant vText = Variant::ofBstr(u"held");
  const Variant vRef = Variant::byRef(vText);
  // This argument takes two hops to reach the text, vRef only one; the member must see a plain
  // VT_BSTR for both.
  const Variant vRefToRef = Variant::byRef(vRef, true);
  const Variant aLastFirst[] = {vRefToRef, vRef};
  ASSERT_EQ(recorder.invoke(1, kMethodOrGet, aLastFirst, nullptr, nullptr, nullptr), S_OK);
  for (const Variant& vArg : recorder.aReceived) {
    EXPECT_EQ(vArg.vt, VT_BSTR);
    EXPECT_EQ(vArg.bstrVal, u"held");
  }
}

TEST(DispatchObject, wrongCallsAreRefusedWithTheirStatus) {
  Recorder recorder;
  const Variant aFour[4];
  const Variant aOne[1];
  struct Case {
    DISPID nId;
    std::uint16_t wFlags;
    std::span<const Variant> aArgs;
    HRESULT nExpected;
  };
  // Four arguments are one above Take's maximum, and one is too many for Size. Ids 0 and 4 lie
  // just outside the registered range 1 to 3. A known id called with flags that don't fit its kind
  // counts as not found. The last row shows that Size does answer once the flags fit, even with no
  // place for a result.
  const Case cases[] = {
      {1, kMethodOrGet, aFour, DISP_E_BADPARAMCOUNT},
      {2, kMethodOrGet, aOne, DISP_E_BADPARAMCOUNT},
      {2, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {1, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
      {0, kMethodOrGet, {}, DISP_E_MEMBERNOTFOUND},
      {4, kMethodOrGet, {}, DISP_E_MEMBERNOTFOUND},
      {2, DISPATCH_PROPERTYGET, {}, S_OK},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recorder.invoke(c.nId, c.wFlags, c.aArgs, nullptr, nullptr, nullptr), c.nExpected)
        << "member " << c.nId << " flags " << c.wFlags;
}

TEST(DispatchObject, exceptionFillsTheInfoOrGivesItsStatusWithoutOne) {
  Recorder recorder;
  ExcepInfo excep;
  // With an ExcepInfo the caller gets the general status and finds the real one in scode; without
  // one, the real status is returned directly so that it isn't lost.
  EXPECT_EQ(recorder.invoke(3, kMethodOrGet, {}, nullptr, &excep, nullptr), DISP_E_EXCEPTION);
  EXPECT_EQ(excep.scode, E_INVALIDARG);
  EXPECT_EQ(excep.wCode, 0);
  EXPECT_EQ(excep.bstrSource, u"rec");
  EXPECT_EQ(excep.bstrDescription, u"refused");
  EXPECT_EQ(recorder.invoke(3, kMethodOrGet, {}, nullptr, nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace ws
