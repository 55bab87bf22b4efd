/*
 * Forwards reports to the newest living listener through one static pointer, without locking;
 * listeners nest like a stack, so the newest must be destroyed first.
 */
#include "net/arriving_body.h"

#include <utility>

namespace ws {

namespace {

ArrivingBodyListener*& currentListener() {
  static ArrivingBodyListener* pListener = nullptr;
  return pListener;
}

}  // namespace

void reportArrivingBody(std::string_view cBodySoFar, std::int64_t nAnnouncedBytes) {
  if (ArrivingBodyListener* pListener = currentListener())
    pListener->bodySoFar(cBodySoFar, nAnnouncedBytes);
}

void reportBodyHandedOver(std::string_view cReplyText) {
  if (ArrivingBodyListener* pListener = currentListener()) pListener->bodyHandedOver(cReplyText);
}

// With A listening, constructing B saves A in pPrevious; destroying B makes A current again.
ArrivingBodyListener::ArrivingBodyListener() : pPrevious(std::exchange(currentListener(), this)) {}

ArrivingBodyListener::~ArrivingBodyListener() {
  currentListener() = pPrevious;
}

}  // namespace ws
