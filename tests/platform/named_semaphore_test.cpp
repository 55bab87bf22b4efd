#include "platform/named_semaphore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <unistd.h>

#include <string>

namespace ws {
namespace {

// A semaphore another process would hold: made here, removed at the end.
class HeldSemaphore {
 public:
  explicit HeldSemaphore(std::string cName) : cName(std::move(cName)) {
    pHandle = sem_open(("/" + this->cName).c_str(), O_CREAT | O_EXCL, 0600, 1);
  }
  ~HeldSemaphore() {
    if (pHandle != SEM_FAILED) sem_close(pHandle);
    sem_unlink(("/" + cName).c_str());
  }
  bool held() const { return pHandle != SEM_FAILED; }

 private:
  std::string cName;
  sem_t* pHandle;
};

TEST(NamedSemaphore, opensOnlyASemaphoreThatAlreadyExists) {
  const std::string cName = "WSCHECK_TEST_" + std::to_string(getpid());
  EXPECT_FALSE(NamedSemaphore::openExisting(cName).has_value());
  {
    HeldSemaphore held(cName);
    ASSERT_TRUE(held.held());
    EXPECT_TRUE(NamedSemaphore::openExisting(cName).has_value());
  }
  // Opening never created it: once the holder is gone, so is the name.
  EXPECT_FALSE(NamedSemaphore::openExisting(cName).has_value());
}

TEST(NamedSemaphore, namesThatCannotBeSemaphoreNames_openNothing) {
  for (const std::string& cName : {std::string(), std::string("A/B"), std::string(300, 'A')})
    EXPECT_FALSE(NamedSemaphore::openExisting(cName).has_value()) << cName;
}

}  // namespace
}  // namespace ws
