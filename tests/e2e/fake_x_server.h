#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ws::test {

// An X server that only answers the connection set-up, on an abstract
// socket of display :N: each connection in turn is accepted (a set-up reply
// with one screen) or refused ("maximum number of clients reached") as the
// list of answers says; connections past its end are refused. It serves on a
// thread of its own for as long as it lives.
class FakeXServer {
 public:
  enum class Answer { Accept, Refuse };

  explicit FakeXServer(std::vector<Answer> aAnswers);
  ~FakeXServer();
  FakeXServer(const FakeXServer&) = delete;
  FakeXServer& operator=(const FakeXServer&) = delete;

  // The DISPLAY value that reaches it, ":N".
  std::string display() const { return ":" + std::to_string(nDisplay); }
  int connections() const { return nConnections.load(); }

 private:
  void serve();
  void answer(int fd, Answer eAnswer);

  std::vector<Answer> aAnswers;
  int nDisplay = 0;
  int nListenFd = -1;
  std::atomic<int> nConnections{0};
  std::thread server;
};

}  // namespace ws::test
