#include "grid/grid_protected.h"

#include <stdexcept>

#include "runtime/protected_section.h"

namespace ws {

bool runProtected(const std::function<void()>& body) {
  // A failure raised through the failure machinery leaves the section; a
  // library exception from a damaged source counts as a failure too.
  try {
    return !protectedSection(body).has_value();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ws
