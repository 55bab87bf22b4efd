#pragma once

#include <cstdint>
#include <string_view>

namespace ws {

// Lets whoever decodes an answer while it arrives see its body, across a
// call that leads to an exchange without naming it (a send through the
// automation layer). The request object's exchange reports the whole body so
// far after each read, and the reply text the body became at its end.
// Reporting costs nothing while nobody listens. One thread: the GUI thread
// that runs the exchanges.
void reportArrivingBody(std::string_view cBodySoFar, std::int64_t nAnnouncedBytes);
void reportBodyHandedOver(std::string_view cReplyText);

// Listens to the reports for its lifetime, then puts back whoever listened
// before it. A listener may throw std::bad_alloc only; the exchange then
// fails as when its buffer cannot grow.
class ArrivingBodyListener {
 public:
  ArrivingBodyListener();
  virtual ~ArrivingBodyListener();
  ArrivingBodyListener(const ArrivingBodyListener&) = delete;
  ArrivingBodyListener& operator=(const ArrivingBodyListener&) = delete;

  // cBodySoFar begins with the body of the last report; it may have moved.
  // nAnnouncedBytes is the length the answer announced, below 0 for none.
  virtual void bodySoFar(std::string_view cBodySoFar, std::int64_t nAnnouncedBytes) = 0;
  // The body as the exchange hands it over: its own bytes, not a copy.
  virtual void bodyHandedOver(std::string_view cReplyText) = 0;

 private:
  ArrivingBodyListener* pPrevious;
};

}  // namespace ws
