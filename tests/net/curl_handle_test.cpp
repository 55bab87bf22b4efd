/*
 * Checks CurlHandle at the edges of its life: when creation fails, after cleanUp, when its buffer
 * is set up again, and when the write callback is called directly. A handle without a libcurl
 * handle behind it must answer each call with a harmless result, and one helper checks that for
 * both ways of getting there. Tests that need a real transfer run against the fixture's service,
 * while the buffer growth test feeds bytes in without any network.
 */
#include "net/curl_handle.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/curl_test_fixture.h"

namespace ws {
namespace {

// Makes libcurl's handle creation fail while it lives.
class FailingEasyInit {
 public:
  // The lambda captures nothing, so it converts to the plain function pointer that replaceEasyInit
  // takes. The creator it replaces is kept and put back by the destructor, so later tests get
  // working handles again.
  FailingEasyInit() : fnPrevious(CurlHandle::replaceEasyInit([]() -> CURL* { return nullptr; })) {}
  ~FailingEasyInit() { CurlHandle::replaceEasyInit(fnPrevious); }

 private:
  CurlHandle::EasyInit fnPrevious;
};

void expectInert(CurlHandle& handle) {
  EXPECT_TRUE(handle.isNull());
  EXPECT_EQ(handle.setUrl("https://localhost/"), -1);
  EXPECT_EQ(handle.setupDownloadBuffer(), -1);
  EXPECT_EQ(handle.setPeerVerification(), -1);
  EXPECT_EQ(handle.followTransportPolicy(transportPolicy()), -1);
  EXPECT_EQ(handle.setPostBody("{}"), -1);
  EXPECT_EQ(handle.setRequestMethod("POST"), -1);
  EXPECT_EQ(handle.setHeaderLines(queryHeaderLines()), -1);
  EXPECT_EQ(handle.perform(), -1);
  EXPECT_EQ(handle.takeDownload(), "");
  EXPECT_EQ(handle.capacity(), 0u);
  EXPECT_EQ(handle.length(), 0u);
  // Cleaning up a handle that is already null must be harmless, since one caller arrives here
  // after its own cleanUp.
  handle.cleanUp();
  EXPECT_TRUE(handle.isNull());
}

TEST(CurlHandle, failedCreation_givesAHandleThatDoesNothing) {
  // Declared before the handle so that the failing creator is in place when the handle is
  // constructed.
  FailingEasyInit failing;
  CurlHandle handle;
  expectInert(handle);
}

using CurlHandleOverService = CurlOverService;

TEST_F(CurlHandleOverService, cleanUp_releasesEverythingAndTheReplyTakenBeforeSurvives) {
  service.queueReply({200, "application/json", R"({"total":12.5})", ReplyFault::None});
  CurlHandle handle;
  configureQuery(handle, service.url());
  ASSERT_EQ(handle.perform(), CURLE_OK);
  const std::string cReply = handle.takeDownload();

  handle.cleanUp();
  EXPECT_EQ(cReply, R"({"total":12.5})");
  expectInert(handle);
}

TEST_F(CurlHandleOverService, headerLinesNotAnArray_leaveNoLinesOnTheRequest) {
  CurlHandle handle;
  configureQuery(handle, service.url());
  // The rejected value also drops the lines configureQuery had set, so the request falls back to
  // libcurl's own Content-Type for posted fields.
  EXPECT_EQ(handle.setHeaderLines(Value::string("cache-control: no-cache")), -1);
  ASSERT_EQ(handle.perform(), CURLE_OK);

  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().headerCount("cache-control"), 0);
  EXPECT_EQ(requests.front().header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(CurlHandleOverService, setupDownloadBufferAgain_startsAnEmptyBuffer) {
  CurlHandle handle;
  configureQuery(handle, service.url());
  ASSERT_EQ(handle.perform(), CURLE_OK);
  ASSERT_EQ(handle.length(), 2u);

  EXPECT_EQ(handle.setupDownloadBuffer(100), CURLE_OK);
  EXPECT_EQ(handle.capacity(), 100u);
  EXPECT_EQ(handle.length(), 0u);
  EXPECT_EQ(handle.takeDownload(), "");
}

TEST(CurlHandle, appendWithoutAHandle_reportsAWriteError) {
  char aChunk[] = "abc";
  // The largest size_t cannot match the three bytes offered, and libcurl treats a count that
  // differs from the offered one as a write error.
  EXPECT_EQ(CurlHandle::appendChunk(aChunk, 1, 3, nullptr),
            std::numeric_limits<std::size_t>::max());
}

TEST(CurlHandle, appendChunk_growsInSteps) {
  struct Case {
    std::size_t nInitial;
    std::size_t nChunk;
    std::size_t nCapacity;
  };
  // A chunk larger than one step is not what libcurl hands over, but the
  // buffer still takes it whole.
  // Past 1 MiB the buffer goes at once to a block of its own mapping
  // (33 MiB); a larger one grows by half again, still in whole steps.
  const Case cases[] = {{0, 1, 65536},
                        {100, 100, 100},
                        {100, 101, 65636},
                        {10, 140000, 196618},
                        {4u << 20, (4u << 20) + 1, 33u << 20},
                        {34u << 20, (34u << 20) + 1, 51u << 20}};
  // A chunk that exactly fills the buffer causes no growth. With 10 bytes of room and 140,000
  // arriving, three steps of 65,536 are needed: 10 + 196,608 = 196,618.
  for (const Case& c : cases) {
    CurlHandle handle;
    ASSERT_EQ(handle.setupDownloadBuffer(c.nInitial), CURLE_OK);
    std::string cChunk(c.nChunk, 'q');
    EXPECT_EQ(CurlHandle::appendChunk(cChunk.data(), 1, cChunk.size(), &handle), c.nChunk);
    EXPECT_EQ(handle.capacity(), c.nCapacity) << c.nInitial << "+" << c.nChunk;
    EXPECT_EQ(handle.takeDownload(), cChunk);
  }
}

}  // namespace
}  // namespace ws
