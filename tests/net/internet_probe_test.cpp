#include "net/internet_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/resolver.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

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

// The probe under a hosts file of the test's own, bind-mounted over
// /etc/hosts in a user, mount and network namespace of its own: nothing it
// asks can leave the machine.
TEST(InternetProbe, takesTheFirstAddressInTheResolversOwnOrder) {
  const test::ScratchFolder work;
  if (test::runChild("/usr/bin/unshare", {"-rmn", "true"}, {}, work.path()).nExitCode != 0)
    GTEST_SKIP() << "cannot make user, mount and network namespaces here";
  std::ofstream(work.path() / "hosts") << "0.0.0.0 localhost\n"
                                          "127.0.0.1 localhost\n"
                                          "203.0.113.7 several.test\n"
                                          "127.0.0.9 several.test\n"
                                          "10.0.0.1 several.test\n";
  const test::ChildResult run =
      test::runChild("/usr/bin/unshare",
                     {"-rmn", "--", "/bin/sh", "-c",
                      "mount --bind \"$1\" /etc/hosts && exec \"$2\" localhost several.test", "sh",
                      (work.path() / "hosts").string(), PROBE_HOST_PROGRAM},
                     {}, work.path());
  ASSERT_EQ(run.nExitCode, 0) << run.cErr;
  // A filter that answers 0.0.0.0 first means unreachable, whatever follows.
  EXPECT_EQ(test::outputLines(run.cOut),
            (std::vector<std::string>{"localhost 0.0.0.0 unreachable",
                                      "several.test 203.0.113.7 reachable"}));
}

}  // namespace
}  // namespace ws
