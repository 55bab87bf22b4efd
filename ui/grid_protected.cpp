/*
 * Reports a std::exception from the callback as false; other exceptions pass through.
 */
#include "ui/grid_protected.h"

#include <stdexcept>

namespace ws {

bool runProtected(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ws
