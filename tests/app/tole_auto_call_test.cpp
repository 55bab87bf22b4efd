/*
 * Drives TOleAuto::call against a scripted automation object and checks both directions of the
 * call. On the way in, names, flags and arguments are read back from pScripted; on the way out,
 * the scripted result or status must become a value or an ErrorRecord. The script has to be set
 * before the call, and raisedBy catches the record that a failing call raises. The last status is
 * also kept outside the record and read through lastAutomationStatus.
 */
#include <gtest/gtest.h>

#include "app/tole_auto.h"
#include "automation/automation_status.h"
#include "automation/automation_thread.h"
#include "tests/app/tole_auto_fixture.h"
#include "values/text_encoding.h"

namespace ws {
namespace {

TEST_F(ScriptedClass, memberNamesReachTheObjectInUpperCase) {
  TOleAuto& oWrapper = created();
  oWrapper.call("open");
  oWrapper.call("SetRequestHeader");
  oWrapper.call("RESPONSETEXT");
  // A name of 70 letters is asked for as its first 63, so a long name is cut and not refused.
  oWrapper.call(std::string(70, 'm'));
  const std::vector<std::u16string> aExpected = {u"OPEN", u"SETREQUESTHEADER", u"RESPONSETEXT",
                                                 std::u16string(63, u'M')};
  EXPECT_EQ(pScripted->aNamesAsked, aExpected);
  // Both flags travel together, so the caller need not say whether a member is a method or a
  // property to read.
  EXPECT_EQ(pScripted->wLastFlags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
}

TEST_F(ScriptedClass, argumentsAreLaidOutLastFirstAndTheResultComesBack) {
  TOleAuto& oWrapper = created();
  pScripted->vResult = Variant::ofBstr(u"Pe\u00F1a");
  const Value aArgs[] = {Value::string("POST"), Value::string("https://x/"), Value::logical(false)};
  // The result crosses from UTF-16 to UTF-8 on the way back: the single unit 00F1 becomes the two
  // bytes C3 B1.
  EXPECT_EQ(oWrapper.call("OPEN", aArgs), Value::string("Pe\xC3\xB1"
                                                        "a"));
  ASSERT_EQ(pScripted->aLastArgsLastFirst.size(), 3u);
  // Automation takes arguments in reverse, so index 0 holds the third one, the logical false, and
  // index 2 holds "POST".
  EXPECT_EQ(pScripted->aLastArgsLastFirst[0].vt, VT_BOOL);
  EXPECT_EQ(pScripted->aLastArgsLastFirst[0].nInt, VARIANT_FALSE);
  EXPECT_EQ(pScripted->aLastArgsLastFirst[1].bstrVal, u"https://x/");
  EXPECT_EQ(pScripted->aLastArgsLastFirst[2].bstrVal, u"POST");
  EXPECT_EQ(lastAutomationStatus(), S_OK);
}

TEST_F(ScriptedClass, returnedObjectIsWrappedInTheSameClassAndPassesBackAsObject) {
  TOleAuto& oWrapper = created();
  const Ref<ScriptedObject> pChild(new ScriptedObject());
  pScripted->vResult = Variant::ofDispatch(pChild);
  const Value uChild = oWrapper.call("ITEM");
  ASSERT_TRUE(uChild.isObject());
  // The cast to a reference throws if the returned object was wrapped in another class, which
  // fails the test.
  auto& oChild = dynamic_cast<TOleAuto&>(uChild.objectRef());
  EXPECT_EQ(oChild.dispatch().get(), pChild.get());
  oChild.call("name");
  // The name is found in the child's own list, which proves that the call went to pChild and not
  // to the parent.
  EXPECT_EQ(pChild->aNamesAsked, std::vector<std::u16string>{u"NAME"});

  // Passed back as an argument, the wrapper must be unwrapped to the very pointer it holds. The
  // object would otherwise receive something it did not hand out.
  const Value aArgs[] = {uChild};
  oWrapper.call("ADD", aArgs);
  ASSERT_EQ(pScripted->aLastArgsLastFirst.size(), 1u);
  EXPECT_EQ(pScripted->aLastArgsLastFirst[0].vt, VT_DISPATCH);
  EXPECT_EQ(pScripted->aLastArgsLastFirst[0].pdispVal.get(), pChild.get());
}

TEST_F(ScriptedClass, unknownMemberRaisesNoExportedMethod) {
  TOleAuto& oWrapper = created();
  // The failure comes from the name lookup, before there is an id to invoke. Its codes are
  // therefore 13 and 1009, not the 1 and 1007 that expectMemberCallFailure checks for a failed
  // invoke.
  pScripted->nNameStatus = DISP_E_UNKNOWNNAME;
  const Value aArgs[] = {Value::integer(1)};
  const Ref<ErrorRecord> oError = raisedBy([&] { oWrapper.call("Frobnicate", aArgs); });
  ASSERT_TRUE(oError);
  EXPECT_EQ(oError->SUBSYSTEM, Value::string("WINOLE"));
  EXPECT_EQ(oError->GENCODE, Value::integer(13));
  EXPECT_EQ(oError->SUBCODE, Value::integer(1009));
  EXPECT_EQ(oError->OSCODE, Value::integer(DISP_E_UNKNOWNNAME));
  EXPECT_EQ(oError->SEVERITY, Value::integer(2));
  EXPECT_EQ(oError->DESCRIPTION, Value::string("No exported method"));
  EXPECT_EQ(oError->OPERATION, Value::string("FROBNICATE"));
  EXPECT_EQ(oError->FILENAME, Value::string(""));
  EXPECT_EQ(oError->ARGS, Value::array({Value::integer(1)}));
  EXPECT_FALSE(oError->canSubstitute() || oError->canRetry() || oError->canDefault());
  EXPECT_EQ(lastAutomationStatus(), DISP_E_UNKNOWNNAME);
}

TEST_F(ScriptedClass, failedCallWithoutExceptionIsAnArgumentError) {
  TOleAuto& oWrapper = created();
  // Since this status is not DISP_E_EXCEPTION, the object fills in no exception details. The
  // record falls back to a fixed description and an empty FILENAME.
  pScripted->nInvokeStatus = DISP_E_BADPARAMCOUNT;
  const Ref<ErrorRecord> oError = raisedBy([&] { oWrapper.call("send"); });
  ASSERT_TRUE(oError);
  expectMemberCallFailure(*oError, DISP_E_BADPARAMCOUNT, "SEND");
  EXPECT_EQ(oError->DESCRIPTION, Value::string("Argument error"));
  EXPECT_EQ(oError->FILENAME, Value::string(""));
  EXPECT_EQ(oError->ARGS, Value::array());
  EXPECT_EQ(lastAutomationStatus(), DISP_E_BADPARAMCOUNT);
}

TEST_F(ScriptedClass, exceptionIsDescribedByItsTextAndCodeOrStatus) {
  struct Case {
    std::uint16_t wCode;
    HRESULT scode;
    std::u16string cText;
    std::u16string cSource;
    std::string cDescription;
  };
  // The number in brackets is wCode in decimal when it is not zero, as in 1234, and otherwise
  // scode in upper-case hex. An empty text still leaves the blank before the bracket. The last row
  // expects one byte per character, F1 and 80, so the description is in the ANSI code page and not
  // in UTF-8.
  const Case cases[] = {
      {0, E_INVALIDARG, u"The parameter is incorrect.", u"xml.dll",
       "The parameter is incorrect. (0x80070057)"},
      {0, E_INVALIDARG, u"", u"", " (0x80070057)"},
      {1234, E_FAIL, u"Refused", u"obj", "Refused (1234)"},
      {0, hresultOf(0x800C0005), u"Se\u00F1al \u20AC", u"src",
       "Se\xF1"
       "al \x80 (0x800C0005)"},
  };
  TOleAuto& oWrapper = created();
  pScripted->nInvokeStatus = DISP_E_EXCEPTION;
  for (const Case& c : cases) {
    // Starting from an empty structure keeps one row's fields from leaking into the next.
    pScripted->excep = ExcepInfo();
    pScripted->excep.wCode = c.wCode;
    pScripted->excep.scode = c.scode;
    pScripted->excep.bstrDescription = c.cText;
    pScripted->excep.bstrSource = c.cSource;
    const Ref<ErrorRecord> oError = raisedBy([&] { oWrapper.call("SEND"); });
    ASSERT_TRUE(oError);
    expectMemberCallFailure(*oError, DISP_E_EXCEPTION, "SEND");
    EXPECT_EQ(oError->DESCRIPTION, Value::string(c.cDescription));
    EXPECT_EQ(oError->FILENAME, Value::string(ansiFromUtf16(c.cSource)));
  }
}

TEST_F(ScriptedClass, deferredFillInRunsBeforeTheDescriptionIsRead) {
  TOleAuto& oWrapper = created();
  pScripted->nInvokeStatus = DISP_E_EXCEPTION;
  pScripted->excep.scode = E_FAIL;
  // The object hands over the exception with no text, only this callback. The wrapper has to run
  // it before reading the fields, or the description would have nothing but the code.
  pScripted->excep.pfnDeferredFillIn = [](ExcepInfo& excep) {
    excep.bstrDescription = u"Filled late";
    excep.bstrSource = u"late.dll";
    return S_OK;
  };
  const Ref<ErrorRecord> oError = raisedBy([&] { oWrapper.call("SEND"); });
  ASSERT_TRUE(oError);
  EXPECT_EQ(oError->DESCRIPTION, Value::string("Filled late (0x80004005)"));
  EXPECT_EQ(oError->FILENAME, Value::string("late.dll"));
}

TEST_F(ScriptedClass, secretArgumentsStayOutOfTheFailureRecord) {
  TOleAuto& oWrapper = created();
  pScripted->nInvokeStatus = E_FAIL;
  const Value aArgs[] = {Value::string("authorization"), Value::string("Basic c2VjcmV0")};
  // The list {1} holds zero-based positions in aArgs, so the header's value is masked in the
  // record while its name stays readable.
  const Ref<ErrorRecord> oError = raisedBy([&] { oWrapper.call("SETREQUESTHEADER", aArgs, {1}); });
  ASSERT_TRUE(oError);
  EXPECT_EQ(oError->ARGS,
            Value::array({Value::string("authorization"), Value::string("(secret)")}));
  // Index 0 is the second argument here, because the list is reversed.
  EXPECT_EQ(pScripted->aLastArgsLastFirst[0].bstrVal, u"Basic c2VjcmV0");  // still sent
}

}  // namespace
}  // namespace ws
