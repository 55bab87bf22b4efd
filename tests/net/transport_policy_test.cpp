#include "net/transport_policy.h"

#include <gtest/gtest.h>

#include "net/http_reply_reader.h"
#include "net/stall_watch.h"

namespace ws {
namespace {

using namespace std::chrono_literals;

TEST(StallWatch, everyWindowMustBringTheFloor) {
  // Progress as (milliseconds after the start, total bytes); then whether the
  // watch calls the transfer stalled at a moment.
  struct Case {
    const char* cName;
    std::vector<std::pair<int, std::uint64_t>> aProgress;
    int nAskedAt;
    bool lStalled;
  };
  const Case cases[] = {
      {"silent, before one window", {}, 59'999, false},
      {"silent, at one window", {}, 60'000, true},
      {"the floor within the first window", {{100, 1024}}, 60'000, false},
      {"one byte short of it", {{100, 1023}}, 60'000, true},
      {"a byte every 50 s", {{50'000, 1}, {100'000, 2}}, 60'000, true},
      {"a good first minute, then silence", {{1'000, 5000}}, 60'999, false},
      {"a good first minute, then a silent one", {{1'000, 5000}}, 61'001, true},
      {"bursts of 2 KiB every 59 s", {{59'000, 2048}, {118'000, 4096}}, 119'000, false},
  };
  const StallWatch::Clock::time_point tStart{};
  for (const Case& c : cases) {
    StallWatch watch(60s, 1024, tStart);
    for (const auto& [nAt, nTotal] : c.aProgress)
      watch.progress(nTotal, tStart + std::chrono::milliseconds(nAt));
    EXPECT_EQ(watch.stalled(tStart + std::chrono::milliseconds(c.nAskedAt)), c.lStalled) << c.cName;
  }
}

TEST(NoProxy, matchesNamesAndTheirSubdomainsByLibcurlsRules) {
  struct Case {
    const char* cList;
    const char* cHost;
    bool lMatches;
  };
  const Case cases[] = {
      {"", "facturas.example.com", false},
      {"*", "facturas.example.com", true},
      {"example.com", "facturas.example.com", true},
      {".example.com", "facturas.example.com", true},
      {"example.com", "example.com", true},
      {"EXAMPLE.com", "example.COM.", true},
      {"ample.com", "facturas.example.com", false},
      {"other.org, example.com", "facturas.example.com", true},
      {"localhost", "127.0.0.1", false},
      {"facturas.example.com", "example.com", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(noProxyMatches(c.cList, c.cHost), c.lMatches) << c.cList << " / " << c.cHost;
}

TEST(ProxyRoute, comesFromTheSchemesVariable_andOnlyHttpProxiesServe) {
  TransportPolicy policy;
  policy.cHttpsProxy = "proxy.internal:3128";
  policy.cNoProxy = "localhost";
  ProxyRoute route = policy.routeFor("https", "facturas.example.com");
  EXPECT_EQ(route.eKind, ProxyRoute::Kind::HttpProxy);
  EXPECT_EQ(route.cHost, "proxy.internal");
  EXPECT_EQ(route.nPort, 3128);
  EXPECT_EQ(route.cUrl, "http://proxy.internal:3128");
  EXPECT_EQ(policy.routeFor("https", "localhost").eKind, ProxyRoute::Kind::Direct);
  EXPECT_EQ(policy.routeFor("http", "facturas.example.com").eKind, ProxyRoute::Kind::Direct);

  policy.cHttpsProxy = "http://us%40r:p%3Ass@proxy.internal";
  route = policy.routeFor("https", "facturas.example.com");
  EXPECT_EQ(route.nPort, 1080);
  EXPECT_EQ(route.cUser, "us@r");
  EXPECT_EQ(route.cPassword, "p:ss");

  policy.cHttpsProxy = "socks5://proxy.internal:1080";
  route = policy.routeFor("https", "facturas.example.com");
  EXPECT_EQ(route.eKind, ProxyRoute::Kind::Unusable);
  EXPECT_NE(route.cProblem.find("socks5"), std::string::npos) << route.cProblem;
}

TEST(ByteOrderMark, onlyALeadingOneIsSkipped) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xEF\xBB\xBF{}", "{}"},
      {"{}\xEF\xBB\xBF", "{}\xEF\xBB\xBF"},
      {"\xEF\xBB", "\xEF\xBB"},
      {"", ""},
  };
  for (auto [cIn, cOut] : cases) {
    skipByteOrderMark(cIn);
    EXPECT_EQ(cIn, cOut);
  }
}

// Feeds an answer whole, then byte by byte: the verdict must not depend on
// how the bytes came in.
struct ReaderOutcome {
  HttpReplyReader::State eState;
  int nStatus;
  std::string cBody;
};

ReaderOutcome readAnswer(const std::string& cWire, bool lCloseNotice, std::size_t nStep,
                         std::uint64_t nCap) {
  HttpReplyReader reader(nCap);
  for (std::size_t n = 0; n < cWire.size(); n += nStep)
    reader.feed(cWire.data() + n, std::min(nStep, cWire.size() - n));
  reader.endOfStream(lCloseNotice);
  return {reader.state(), reader.status(), std::string(reader.body().view())};
}

TEST(HttpReplyReader, framesAndRulesAnswersAlikeHoweverTheBytesArrive) {
  using State = HttpReplyReader::State;
  struct Case {
    const char* cName;
    std::string cWire;
    bool lCloseNotice;
    State eState;
    std::string cBody;
  };
  const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  const Case cases[] = {
      {"length", kHead + "Content-Length: 7\r\n\r\n{\"a\":1}", false, State::Complete, "{\"a\":1}"},
      {"length, more after it", kHead + "Content-Length: 2\r\n\r\n{}junk", false, State::Complete,
       "{}"},
      {"length, cut", kHead + "Content-Length: 9\r\n\r\n{\"a\":1}", true, State::Failed, ""},
      {"chunked", kHead + "Transfer-Encoding: chunked\r\n\r\n3\r\n{\"a\r\n4\r\n\":1}\r\n0\r\n\r\n",
       false, State::Complete, "{\"a\":1}"},
      {"chunked, cut", kHead + "Transfer-Encoding: chunked\r\n\r\n3\r\n{\"a\r\n", true,
       State::Failed, ""},
      {"close-delimited with the notice", kHead + "\r\n{\"a\":1}", true, State::Complete,
       "{\"a\":1}"},
      {"close-delimited without it", kHead + "\r\n{\"a\":1}", false, State::Failed, ""},
      {"interim 100 first", "HTTP/1.1 100 Continue\r\n\r\n" + kHead + "Content-Length: 2\r\n\r\n{}",
       false, State::Complete, "{}"},
      {"404 with a body", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n{}", false,
       State::Complete, "{}"},
      {"gzip", kHead + "Content-Encoding: gzip\r\nContent-Length: 2\r\n\r\n{}", true, State::Failed,
       ""},
      {"identity named", kHead + "Content-Encoding: identity\r\nContent-Length: 2\r\n\r\n{}", true,
       State::Complete, "{}"},
      {"length past the cap", kHead + "Content-Length: 65\r\n\r\n", true, State::Failed, ""},
      {"close-delimited past the cap", kHead + "\r\n" + std::string(65, 'x'), true, State::Failed,
       ""},
      {"nothing at all", "", true, State::Failed, ""},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", true, State::Failed, ""},
      {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n", true, State::Failed, ""},
  };
  for (const Case& c : cases) {
    for (const std::size_t nStep : {c.cWire.size() + 1, std::size_t{1}}) {
      const ReaderOutcome outcome = readAnswer(c.cWire, c.lCloseNotice, nStep, 64);
      EXPECT_EQ(outcome.eState, c.eState) << c.cName << ", step " << nStep;
      if (c.eState == State::Complete) {
        EXPECT_EQ(outcome.cBody, c.cBody) << c.cName;
      }
    }
  }
}

TEST(HttpReplyReader, headersPastTheirBoundFail) {
  std::string cWire = "HTTP/1.1 200 OK\r\n";
  while (cWire.size() <= TransportPolicy::kMaxHeadBytes)
    cWire += "X-Filler: " + std::string(100, 'f') + "\r\n";
  cWire += "Content-Length: 2\r\n\r\n{}";
  EXPECT_EQ(readAnswer(cWire, true, 4096, 64).eState, HttpReplyReader::State::Failed);
}

}  // namespace
}  // namespace ws
