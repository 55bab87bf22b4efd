#pragma once

#include <new>

#include "values/value.h"

namespace ws {

// Builds a value straight into its slot: moving it there from a temporary
// would read its sixteen bytes back right after the narrower stores that
// built them, and such a read stalls until those stores retire.
template <class Make>
inline void buildIn(Value& slot, Make make) {
  slot.~Value();
  new (&slot) Value(make());
}

}  // namespace ws
