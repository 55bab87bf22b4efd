#include "tests/e2e/fake_x_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace ws::test {

namespace {

// Little-endian writers: clients on this machine ask for their own order.
void put16(std::string& cOut, std::uint16_t n) {
  cOut += static_cast<char>(n & 0xFF);
  cOut += static_cast<char>(n >> 8);
}
void put32(std::string& cOut, std::uint32_t n) {
  put16(cOut, static_cast<std::uint16_t>(n & 0xFFFF));
  put16(cOut, static_cast<std::uint16_t>(n >> 16));
}

std::size_t padded(std::size_t n) {
  return (n + 3) & ~std::size_t{3};
}

bool readExactly(int fd, char* pBuffer, std::size_t nBytes) {
  while (nBytes > 0) {
    const ssize_t nRead = read(fd, pBuffer, nBytes);
    if (nRead <= 0) return false;
    pBuffer += nRead;
    nBytes -= static_cast<std::size_t>(nRead);
  }
  return true;
}

// The set-up reply of a server with one 1024 x 768 screen of depth 24.
std::string acceptedSetup() {
  std::string cData;
  put32(cData, 1);           // release
  put32(cData, 0x00200000);  // resource id base
  put32(cData, 0x001FFFFF);  // resource id mask
  put32(cData, 0);           // motion buffer size
  put16(cData, 4);           // vendor length
  put16(cData, 0xFFFF);      // maximum request length
  cData += '\1';             // screens
  cData += '\0';             // pixmap formats
  cData += std::string{'\0', '\0', 32, 32, 8, static_cast<char>(255)};
  cData += std::string(4, '\0');
  cData += "fake";
  put32(cData, 0x100);     // root window
  put32(cData, 0x20);      // default colormap
  put32(cData, 0xFFFFFF);  // white pixel
  put32(cData, 0);         // black pixel
  put32(cData, 0);         // current input masks
  for (std::uint16_t n : {1024, 768, 270, 200, 1, 1})
    put16(cData, n);
  put32(cData, 0x21);                          // root visual
  cData += std::string{'\0', '\0', 24, '\0'};  // no backing store, depth 24, no depths
  std::string cReply = {'\1', '\0'};
  put16(cReply, 11);
  put16(cReply, 0);
  put16(cReply, static_cast<std::uint16_t>(cData.size() / 4));
  return cReply + cData;
}

std::string refusedSetup() {
  const std::string cReason = "Maximum number of clients reached";
  std::string cReply = {'\0', static_cast<char>(cReason.size())};
  put16(cReply, 11);
  put16(cReply, 0);
  put16(cReply, static_cast<std::uint16_t>(padded(cReason.size()) / 4));
  return cReply + cReason + std::string(padded(cReason.size()) - cReason.size(), '\0');
}

}  // namespace

FakeXServer::FakeXServer(std::vector<Answer> aAnswers) : aAnswers(std::move(aAnswers)) {
  nListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The client tries the abstract name of the display's socket first; an
  // abstract name leaves /tmp/.X11-unix alone.
  for (nDisplay = 700 + getpid() % 200; nDisplay < 1000; ++nDisplay) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string cName = "/tmp/.X11-unix/X" + std::to_string(nDisplay);
    std::memcpy(address.sun_path + 1, cName.data(), cName.size());
    const auto nLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + cName.size());
    if (bind(nListenFd, reinterpret_cast<const sockaddr*>(&address), nLength) == 0) break;
  }
  if (nDisplay == 1000 || listen(nListenFd, 8) != 0)
    throw std::runtime_error("no free display number for the fake X server");
  server = std::thread([this] { serve(); });
}

FakeXServer::~FakeXServer() {
  shutdown(nListenFd, SHUT_RDWR);
  server.join();
  close(nListenFd);
}

void FakeXServer::serve() {
  for (;;) {
    const int fd = accept4(nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    const auto nIndex = static_cast<std::size_t>(nConnections++);
    answer(fd, nIndex < aAnswers.size() ? aAnswers[nIndex] : Answer::Refuse);
    close(fd);
  }
}

void FakeXServer::answer(int fd, Answer eAnswer) {
  // The set-up request: byte order, version, and the lengths of the
  // authorization name and data that follow.
  char aHead[12];
  if (!readExactly(fd, aHead, sizeof aHead)) return;
  const auto nName = static_cast<std::size_t>(static_cast<unsigned char>(aHead[6]) |
                                              static_cast<unsigned char>(aHead[7]) << 8);
  const auto nData = static_cast<std::size_t>(static_cast<unsigned char>(aHead[8]) |
                                              static_cast<unsigned char>(aHead[9]) << 8);
  std::string cAuth(padded(nName) + padded(nData), '\0');
  if (!readExactly(fd, cAuth.data(), cAuth.size())) return;
  const std::string cReply = eAnswer == Answer::Accept ? acceptedSetup() : refusedSetup();
  // Nothing past the set-up is served: the connection closes after it.
  if (write(fd, cReply.data(), cReply.size()) < 0) return;
}

}  // namespace ws::test
