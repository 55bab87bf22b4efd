#include "net/internet_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/resolver.h"

// Every name looked up here is answered on this machine: the hosts file,
// numeric addresses, or the reserved "invalid" domain, which the resolver
// refuses without asking a name server.

namespace ws {
namespace {

class StartedSocketLibrary : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(WSASTARTUP(), 0); }
  void TearDown() override { EXPECT_EQ(WSACLEANUP(), 0); }
};

TEST_F(StartedSocketLibrary, hostNameGivesItsFirstAddressInDottedForm) {
  const std::pair<std::string, std::string> cases[] = {
      {"localhost", "127.0.0.1"},   {"LOCALHOST", "127.0.0.1"},
      {"127.0.10.1", "127.0.10.1"}, {"127.1", "127.0.0.1"},
      {"0.0.0.0", "0.0.0.0"},       {"255.255.255.255", "255.255.255.255"},
  };
  for (const auto& [host, address] : cases)
    EXPECT_EQ(GETHOSTBYNAME(host), address) << host;
}

TEST_F(StartedSocketLibrary, unresolvableNameGivesTheNoAddressText) {
  const std::string cases[] = {
      "probe.invalid",
      "PROBE.INVALID.",
      "invalid",
      "deep.sub.invalid",
      "",
      std::string("local\0host", 10),
  };
  for (const auto& host : cases)
    EXPECT_EQ(GETHOSTBYNAME(host), "0.0.0.0") << host;
}

TEST(SocketLibrary, lookUpFailsWhileTheLibraryIsNotStarted) {
  ASSERT_EQ(socketLibraryStarts(), 0);
  EXPECT_EQ(GETHOSTBYNAME("localhost"), "0.0.0.0");
}

TEST(SocketLibrary, stopWithoutStartIsRefused) {
  ASSERT_EQ(socketLibraryStarts(), 0);
  EXPECT_EQ(WSACLEANUP(), kSocketNotInitialised);
  EXPECT_EQ(socketLibraryStarts(), 0);
}

TEST(SocketLibrary, versionBelowOneIsNotSupported) {
  EXPECT_EQ(socketLibraryStart(0x0000), kSocketVersionNotSupported);
  EXPECT_EQ(socketLibraryStart(0x0100), kSocketVersionNotSupported);
  EXPECT_EQ(socketLibraryStarts(), 0);
}

TEST(InternetProbe, answersByWhetherTheHostResolvesToARealAddress) {
  const std::pair<std::string, bool> cases[] = {
      {"localhost", true}, {"127.0.0.1", true}, {"probe.invalid", false},
      {"0.0.0.0", false},  {"", false},
  };
  for (const auto& [host, reachable] : cases) {
    ASSERT_EQ(socketLibraryStarts(), 0);
    EXPECT_EQ(isInternetVia(host), reachable) << host;
    EXPECT_EQ(socketLibraryStarts(), 0) << host << ": start and stop must balance";
  }
}

TEST(InternetProbe, keepsAStartMadeElsewhere) {
  ASSERT_EQ(WSASTARTUP(), 0);
  EXPECT_TRUE(isInternetVia("localhost"));
  EXPECT_EQ(socketLibraryStarts(), 1);
  EXPECT_EQ(WSACLEANUP(), 0);
}

TEST(InternetProbe, libraryThatCannotStartGivesFalseAndStopsNothing) {
  const SocketStartFailure failure;
  EXPECT_FALSE(isInternetVia("localhost"));
  EXPECT_EQ(socketLibraryStarts(), 0);
}

TEST(InternetProbe, failedStartStillLooksUpThroughAStartMadeElsewhere) {
  ASSERT_EQ(WSASTARTUP(), 0);
  {
    const SocketStartFailure failure;
    EXPECT_TRUE(isInternetVia("localhost"));
  }
  EXPECT_EQ(socketLibraryStarts(), 1) << "the probe must not stop a start it did not make";
  EXPECT_EQ(WSACLEANUP(), 0);
}

}  // namespace
}  // namespace ws
