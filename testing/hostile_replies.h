#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ws::test {

// Replies a hostile service could send to make decoding slow or large.

// nKeys distinct 15-byte keys whose Value::stringHash agrees in its low 24
// bits: a hash table indexed by that unkeyed hash puts them all in one probe
// run. Built by running the hash backwards from the wanted result.
std::vector<std::string> collidingKeys(std::size_t nKeys);

// A JSON object of the given keys, each with the value 0; bytes that JSON
// cannot hold raw in a string are written as escapes.
std::string objectOfKeys(const std::vector<std::string>& aKeys);

// A JSON array of nCount copies of cElement, such as "[]" or "{}".
std::string arrayOfCopies(std::string_view cElement, std::size_t nCount);

}  // namespace ws::test
