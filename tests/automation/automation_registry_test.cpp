/*
 * Checks how a class is found and created: a ProgID leads to a ClassId, and the ClassId leads to a
 * factory that fills a Ref<Dispatch>. The fixture tests use a private ClassRegistry, while the
 * ProcessRegistry tests use the shared one from automationRegistry. Creation depends on an
 * initialisation count held per thread, which the ThreadState tests check along with the last
 * status. Tests share the runner's thread, so one that initialises it must also uninitialise it.
 */
#include "automation/automation_registry.h"

#include <gtest/gtest.h>

#include <thread>

#include "automation/automation_object.h"
#include "automation/automation_thread.h"

namespace ws {
namespace {

// The parse result is dereferenced unchecked during static initialisation, so this text must stay
// a valid braced id.
const ClassId kTestClass = *ClassId::parse(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");

class Nothing final : public DispatchObject {};

HRESULT makeNothing(Ref<Dispatch>& pInstance) {
  pInstance = Ref<Dispatch>(new Nothing());
  return S_OK;
}

// A registry of its own, on a thread that has initialised the layer.
class Registry : public testing::Test {
 protected:
  // createInstance refuses to work on a thread that isn't initialised. TearDown takes the count
  // back down; otherwise creationNeedsAnInitialisedThread would find the thread still initialised.
  void SetUp() override { automationInitialize(); }
  void TearDown() override { automationUninitialize(); }
  ClassRegistry registry;
};

TEST(ClassIdText, onlyTheBracedFormParses) {
  // Some bad rows keep the valid length of 38 characters, so a length check alone would not reject
  // them: one drops the first hyphen and gains a digit at the end, one ends in the non-hex digit
  // G, and one has its first hyphen a place too early.
  const std::pair<std::u16string, bool> cases[] = {
      {u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", true},
      {u"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", true},
      {u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", false},
      {u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", false},
      {u"{0A1B2C3D4E5F-6071-8293-A4B5C6D7E8F9A}", false},
      {u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", false},
      {u"{0A1B2C3-D4E5F-6071-8293-A4B5C6D7E8F9}", false},
      {u"{}", false},
      {u"", false},
  };
  for (const auto& [cText, lValid] : cases) {
    ClassId clsid;
    EXPECT_EQ(clsidFromString(cText, clsid), lValid ? S_OK : CO_E_CLASSSTRING)
        << std::string(cText.begin(), cText.end());
  }
}

TEST(ClassIdText, writesUpperCaseDigitsInBraces) {
  EXPECT_EQ(ClassId::parse(u"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}")->text(),
            "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
}

TEST_F(Registry, progIdLeadsToItsClassInAnyLetterCase) {
  registry.registerProgId(u"Test.Thing", kTestClass);
  for (const std::u16string cName : {u"Test.Thing", u"TEST.THING", u"test.thing"}) {
    ClassId clsid;
    ASSERT_EQ(registry.clsidFromProgId(cName, clsid), S_OK);
    EXPECT_EQ(clsid, kTestClass);
  }
}

TEST_F(Registry, unknownProgIdIsABadClassString) {
  ClassId clsid;
  EXPECT_EQ(registry.clsidFromProgId(u"No.Such.Thing", clsid), CO_E_CLASSSTRING);
}

TEST_F(Registry, registeredClassIsCreatedAndAnUnregisteredOneIsNot) {
  Ref<Dispatch> pObject;
  EXPECT_EQ(registry.createInstance(kTestClass, pObject), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(pObject);
  registry.registerClass(kTestClass, makeNothing);
  EXPECT_EQ(registry.createInstance(kTestClass, pObject), S_OK);
  EXPECT_TRUE(pObject);
}

TEST_F(Registry, unregisterRemovesTheClassAndItsProgIds) {
  registry.registerClass(kTestClass, makeNothing);
  registry.registerProgId(u"Test.Thing", kTestClass);
  // Only the class id is passed, yet the ProgID that points to it must go too, or it would lead to
  // a class that can't be created.
  registry.unregister(kTestClass);
  ClassId clsid;
  Ref<Dispatch> pObject;
  EXPECT_EQ(registry.clsidFromProgId(u"Test.Thing", clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(registry.createInstance(kTestClass, pObject), REGDB_E_CLASSNOTREG);
}

TEST_F(Registry, failingFactoryGivesItsStatusAndOneThatMakesNothingFails) {
  // The second factory makes an object and then reports failure; the caller must get the status
  // without the object. The third claims success but makes nothing, which becomes E_FAIL so that
  // S_OK can be relied on to mean an object exists.
  const std::pair<ClassFactory, HRESULT> cases[] = {
      {[](Ref<Dispatch>&) { return E_OUTOFMEMORY; }, E_OUTOFMEMORY},
      {[](Ref<Dispatch>& pInstance) {
         pInstance = Ref<Dispatch>(new Nothing());
         return E_ACCESSDENIED;
       },
       E_ACCESSDENIED},
      {[](Ref<Dispatch>&) { return S_OK; }, E_FAIL},
  };
  for (const auto& [fnFactory, nStatus] : cases) {
    // Registering the same id again replaces the earlier factory, which is what lets every row run
    // against one registry.
    registry.registerClass(kTestClass, fnFactory);
    Ref<Dispatch> pObject;
    EXPECT_EQ(registry.createInstance(kTestClass, pObject), nStatus);
    EXPECT_FALSE(pObject);
  }
}

TEST(ProcessRegistry, holdsTheHttpRequestClass) {
  ClassId clsid;
  // Looking up a ProgID works before the thread is initialised; only the creation below needs it.
  ASSERT_EQ(automationRegistry().clsidFromProgId(u"Msxml2.XmlHttp", clsid), S_OK);
  automationInitialize();
  Ref<Dispatch> pObject;
  EXPECT_EQ(automationRegistry().createInstance(clsid, pObject), S_OK);
  automationUninitialize();
}

TEST(ProcessRegistry, creationNeedsAnInitialisedThread) {
  ClassId clsid;
  ASSERT_EQ(automationRegistry().clsidFromProgId(u"MSXML2.XMLHTTP", clsid), S_OK);
  ASSERT_FALSE(automationInitialized());
  Ref<Dispatch> pObject;
  EXPECT_EQ(automationRegistry().createInstance(clsid, pObject), CO_E_NOTINITIALIZED);
}

TEST(ThreadState, initialisationIsCountedPerThread) {
  EXPECT_EQ(automationInitialize(), S_OK);
  EXPECT_EQ(automationInitialize(), S_FALSE);
  // Starts as true so that the check passes only if the other thread really wrote false.
  bool lOtherThreadInitialised = true;
  std::thread([&] { lOtherThreadInitialised = automationInitialized(); }).join();
  EXPECT_FALSE(lOtherThreadInitialised);
  // The count goes from 2 to 1 here, so the thread stays initialised until the second call brings
  // it to 0.
  automationUninitialize();
  EXPECT_TRUE(automationInitialized());
  automationUninitialize();
  EXPECT_FALSE(automationInitialized());
  automationUninitialize();  // one too many changes nothing
  // S_OK rather than S_FALSE proves that the count stopped at 0 and did not go negative.
  EXPECT_EQ(automationInitialize(), S_OK);
  automationUninitialize();
}

TEST(ThreadState, lastStatusIsPerThread) {
  setLastAutomationStatus(DISP_E_EXCEPTION);
  // Starts as a failure, so S_OK can only have come from the new thread's own initial status.
  HRESULT nOther = E_FAIL;
  std::thread([&] { nOther = lastAutomationStatus(); }).join();
  EXPECT_EQ(nOther, S_OK);
  EXPECT_EQ(lastAutomationStatus(), DISP_E_EXCEPTION);
  // Puts the status back so that later tests on this thread don't inherit the exception.
  setLastAutomationStatus(S_OK);
}

}  // namespace
}  // namespace ws
