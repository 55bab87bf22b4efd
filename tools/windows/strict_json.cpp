#include "tools/strict_json.h"

#include <nlohmann/json.hpp>

namespace ws {

namespace {

// Reads without building anything, so that a body of any size costs no
// memory, and keeps where the first fault is.
class FaultFinder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t nPosition, const std::string&,
                   const nlohmann::detail::exception& error) override {
    fault = StrictJsonFault{nPosition > 0 ? nPosition - 1 : 0, error.what()};
    return false;
  }

  std::optional<StrictJsonFault> fault;
};

}  // namespace

std::optional<StrictJsonFault> strictJsonFault(std::string_view cBody) {
  FaultFinder finder;
  // Not strict: text after the first value is left alone.
  nlohmann::json::sax_parse(cBody.begin(), cBody.end(), &finder,
                            nlohmann::json::input_format_t::json, false);
  return finder.fault;
}

}  // namespace ws
