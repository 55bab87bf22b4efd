#pragma once

#include <string>
#include <string_view>

#include "runtime/internal_error_log.h"

namespace ws::test {

// Collects an internal-error entry's text as it is written.
class TextCollector final : public TextSink {
 public:
  void put(std::string_view cText) override { cAll.append(cText); }
  std::string cAll;
};

}  // namespace ws::test
