/*
 * Runs both queries against the loopback service through one table, so each expectation is applied
 * to the two alike. One test makes the connection probe fail and looks at the windows shown and
 * the requests received. The other inspects the call frames from inside the open browser window,
 * while the query's variables still exist, and checks that the account can't be read from them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/query_texts.h"
#include "app/recupera_info.h"
#include "app/recupera_info_curl.h"
#include "runtime/call_frames.h"
#include "tests/app/query_fixture.h"

// What both queries share: the probe's verdict, and what a report written
// while a query runs could show of its variables.

namespace ws {
namespace {

using Queries = QueryOverService;

struct NamedQuery {
  const char* cProcedure;
  std::function<void()> query;
};
const NamedQuery kQueries[] = {
    {"RECUPERAINFO", [] { RECUPERAINFO(); }},
    {"RECUPERAINFOCURL", [] { RECUPERAINFOCURL(); }},
};

TEST_F(Queries, noConnection_showsTheProbeMessageAlone_andSendsNothing) {
  const test::ScopedQueryTarget unreachable(service.url(), "0.0.0.0");
  for (const NamedQuery& q : kQueries) {
    const QueryRun run = runQuery(q.query);
    // Stops the test here if no window appeared, since aSeen[0] is read next.
    ASSERT_EQ(run.aSeen.size(), 1u) << q.cProcedure;
    EXPECT_EQ(run.aSeen[0].cClass, "QMessageBox") << q.cProcedure;
    EXPECT_EQ(run.aSeen[0].cTitle, "Information") << q.cProcedure;
    EXPECT_EQ(run.aSeen[0].cText, QString::fromUtf8(kNoConnectionText)) << q.cProcedure;
  }
  // Checked after the loop, so it covers both queries; the service is running, so a request sent
  // to it would be recorded.
  EXPECT_TRUE(service.requests().empty());
}

struct FrameLook {
  bool lFound = false;
  std::vector<char> aSecretTypes;   // type letters of the secret locals
  std::vector<Value> aPlainLocals;  // values of the others
  bool lCredentialsSeen = false;    // password or token anywhere on the stack
};

// Looks for the text anywhere in a string, so a password embedded in a request body counts too.
// Values that are not strings don't match.
bool holds(const Value& uValue, const std::string& cText) {
  return uValue.isString() && uValue.str().find(cText) != std::string_view::npos;
}

FrameLook lookAtFrames(std::string_view cProcedure) {
  FrameLook look;
  const std::string cToken = basicToken(kShippedAccount);
  // Walks the whole stack, because a credential passed on as a parameter to another procedure
  // would be just as visible in a report. Secret variables are asked for their value as well, so
  // value() itself has to withhold it.
  for (int nLevel = 0; nLevel < callDepth(); ++nLevel) {
    const CallFrame& oFrame = *frameAt(nLevel);
    for (const auto* aVariables : {&oFrame.params(), &oFrame.locals()})
      for (const FrameVariable& variable : *aVariables)
        look.lCredentialsSeen = look.lCredentialsSeen ||
                                holds(variable.value(), kShippedAccount.cPassword) ||
                                holds(variable.value(), cToken);
    // Comes after the credential search, which has to cover all frames; what follows concerns the
    // named procedure alone.
    if (oFrame.procedure() != cProcedure) continue;
    look.lFound = true;
    for (const FrameVariable& variable : oFrame.locals()) {
      if (variable.isSecret())
        look.aSecretTypes.push_back(variable.typeLetter());
      else
        look.aPlainLocals.push_back(variable.value());
    }
  }
  return look;
}

TEST_F(Queries, whileTheBrowserIsOpen_theAccountShowsOnlyAsTypesInTheCallFrames) {
  // HFIELDS USER PASS CBAS64 ENVIAR, and AHEADERS for the libcurl query.
  const std::vector<char> aSecretTypes[] = {{'H', 'C', 'C', 'C', 'C'},
                                            {'H', 'C', 'C', 'C', 'C', 'A'}};
  // The index pairs each query with its expected type letters, so kQueries and aSecretTypes must
  // keep the same order.
  for (std::size_t n = 0; n < std::size(kQueries); ++n) {
    const NamedQuery& q = kQueries[n];
    service.queueReply({200, "application/json", R"({"estado":"ok"})", ReplyFault::None});
    FrameLook look;
    test::driveModals(q.query, {[&](QWidget& window) {
                        // The look has to be taken in this handler, before Escape lets the query
                        // return and its frame disappear.
                        look = lookAtFrames(q.cProcedure);
                        test::pressKey(Qt::Key_Escape)(window);
                      }});
    // Without the frame, finding no credentials would prove nothing about this query.
    ASSERT_TRUE(look.lFound) << q.cProcedure;
    EXPECT_EQ(look.aSecretTypes, aSecretTypes[n]) << q.cProcedure;
    EXPECT_FALSE(look.lCredentialsSeen) << q.cProcedure;
    // HREPLY and CREPLY lead the plain locals, then CENDPOINT.
    ASSERT_GE(look.aPlainLocals.size(), 3u) << q.cProcedure;
    EXPECT_EQ(look.aPlainLocals[1], Value::string(R"({"estado":"ok"})")) << q.cProcedure;
    EXPECT_EQ(look.aPlainLocals[2], Value::string(service.url())) << q.cProcedure;
  }
}

}  // namespace
}  // namespace ws
