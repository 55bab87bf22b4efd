/*
 * Checks what CREATEOBJECT gives for a ProgID or a class id text: a TOleAuto wrapper that owns one
 * reference to the object, or an error record raised through the error block. The fixture
 * registers a factory that hands out pScripted, so identity and reference counts can be compared
 * directly. Tests that change the registrations or the error handler work on state that outlives
 * the call, so the order of setting and restoring matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tole_auto.h"
#include "automation/automation_status.h"
#include "automation/automation_thread.h"
#include "runtime/class_registry.h"
#include "runtime/error_launch.h"
#include "tests/app/tole_auto_fixture.h"

namespace ws {
namespace {

TEST_F(ScriptedClass, creationFailureCarriesTheStatusByName) {
  // This ProgID points at a class id that has no factory. The name resolves and the class lookup
  // then fails, which gives REGDB_E_CLASSNOTREG where an unknown name gives CO_E_CLASSSTRING.
  automationRegistry().registerProgId(u"Wscheck.Test.Stale",
                                      *ClassId::parse(u"{00000000-0000-0000-0000-00000000ABCD}"));
  const std::pair<std::string, std::string> cases[] = {
      {"No.Such.Thing", "CO_E_CLASSSTRING"},
      {"{not a class id}", "CO_E_CLASSSTRING"},
      {"", "CO_E_CLASSSTRING"},
      {"{00000000-0000-0000-0000-00000000ABCD}", "REGDB_E_CLASSNOTREG"},
      {"Wscheck.Test.Stale", "REGDB_E_CLASSNOTREG"},
  };
  for (const auto& [cProgId, cDescription] : cases) {
    const Ref<ErrorRecord> oError = raisedBy([&] { CREATEOBJECT(cProgId); });
    ASSERT_TRUE(oError) << cProgId;
    EXPECT_EQ(oError->SUBSYSTEM, Value::string("TOleAuto"));
    EXPECT_EQ(oError->GENCODE, Value::integer(1001));
    EXPECT_EQ(oError->SUBCODE, Value::integer(-1));
    EXPECT_EQ(oError->OSCODE, Value::integer(0));
    EXPECT_EQ(oError->SEVERITY, Value::integer(2));
    EXPECT_EQ(oError->DESCRIPTION, Value::string(cDescription)) << cProgId;
    EXPECT_EQ(oError->OPERATION, Value::string("TOLEAUTO:NEW"));
    EXPECT_EQ(oError->FILENAME, Value::string(""));
    EXPECT_EQ(oError->ARGS, Value::array({Value::string(cProgId)}));
    // Unlike a failed member call, a failed creation lets the handler supply a value in place of
    // the object.
    EXPECT_TRUE(oError->canSubstitute());
    EXPECT_FALSE(oError->canRetry());
    EXPECT_FALSE(oError->canDefault());
  }
  // TearDown unregisters just the fixture's own class id, so this one is taken out here.
  automationRegistry().unregister(*ClassId::parse(u"{00000000-0000-0000-0000-00000000ABCD}"));
}

TEST_F(ScriptedClass, factoryStatusWithoutANameIsDescribedInLowerCaseHex) {
  // Registering the same class id again replaces the fixture's factory. The new one reports a
  // status and leaves the instance unset; with no name for it, the description is the bare code,
  // in lower case unlike the bracketed code of a member call.
  automationRegistry().registerClass(clsid,
                                     [](Ref<Dispatch>&) { return INET_E_RESOURCE_NOT_FOUND; });
  const Ref<ErrorRecord> oError = raisedBy([&] { CREATEOBJECT(kProgId); });
  ASSERT_TRUE(oError);
  EXPECT_EQ(oError->DESCRIPTION, Value::string("0x800c0005"));
  EXPECT_EQ(lastAutomationStatus(), INET_E_RESOURCE_NOT_FOUND);
}

TEST_F(ScriptedClass, handlerSubstituteIsWhatCreationGives) {
  const Value bPrevious = ERRORBLOCK();
  Ref<ErrorRecord> oSeen;
  // The block captures oSeen by reference, so it must not stay installed once this test returns.
  ERRORBLOCK(makeBlock([&](std::span<const Value> aArgs) {
    oSeen = Ref<ErrorRecord>(dynamic_cast<ErrorRecord*>(&aArgs[0].objectRef()));
    return Value::string("stand-in");
  }));
  const Value uMade = CREATEOBJECT("No.Such.Thing");
  ERRORBLOCK(bPrevious);
  // If no handler was there before, bPrevious is not a block, and the handler is cleared
  // explicitly. Both steps come before the checks, so a failed assertion cannot leave the handler
  // in place.
  if (!bPrevious.isBlock()) clearErrorBlock();
  EXPECT_EQ(uMade, Value::string("stand-in"));
  ASSERT_TRUE(oSeen);
  EXPECT_EQ(oSeen->DESCRIPTION, Value::string("CO_E_CLASSSTRING"));
}

TEST_F(ScriptedClass, createdWrapperHoldsTheObjectAndItsProgId) {
  // The letter case differs from the registered ProgID on purpose: the lookup ignores it, while
  // cClassName keeps the text as it was asked.
  const std::string cAsked = "wscheck.test.SCRIPTED";
  const Value uMade = CREATEOBJECT(cAsked);
  ASSERT_TRUE(uMade.isObject());
  const auto& oWrapper = dynamic_cast<const TOleAuto&>(uMade.objectRef());
  EXPECT_EQ(oWrapper.className(), "TOLEAUTO");
  EXPECT_EQ(oWrapper.cClassName, cAsked);
  EXPECT_EQ(oWrapper.dataMember("cClassName"), Value::string(cAsked));
  EXPECT_EQ(oWrapper.dataMember("__hObj"), Value::pointer(pScripted.get()));
  EXPECT_EQ(oWrapper.dispatch().get(), pScripted.get());
  EXPECT_EQ(lastAutomationStatus(), S_OK);
  EXPECT_TRUE(automationInitialized());
  // Its class and the base class joined the registry, the base first.
  const std::vector<std::string> aClasses = registeredClassNames();
  const auto base = std::find(aClasses.begin(), aClasses.end(), "WIN_OLEAUTO");
  const auto own = std::find(aClasses.begin(), aClasses.end(), "TOLEAUTO");
  ASSERT_NE(own, aClasses.end());
  // This also proves that the base was found, since a missing one would give end(), which is not
  // less than own.
  EXPECT_LT(base, own);
}

TEST_F(ScriptedClass, classIdTextCreatesTheClassToo) {
  const Value uMade = CREATEOBJECT(kClassText);
  ASSERT_TRUE(uMade.isObject());
  EXPECT_EQ(dynamic_cast<const TOleAuto&>(uMade.objectRef()).dispatch().get(), pScripted.get());
}

TEST_F(ScriptedClass, wrapperReleasesTheObjectWhenItGoes) {
  // The count is compared with a starting value because the fixture holds a reference itself. The
  // wrapper must add exactly one and give it back when uMade leaves its scope.
  const std::uint32_t nHeldByTest = pScripted->refCount();
  {
    const Value uMade = CREATEOBJECT(kProgId);
    EXPECT_EQ(pScripted->refCount(), nHeldByTest + 1);
  }
  EXPECT_EQ(pScripted->refCount(), nHeldByTest);
}

}  // namespace
}  // namespace ws
