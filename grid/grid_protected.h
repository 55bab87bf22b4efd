#pragma once

#include <functional>

namespace ws {

// Runs a call into the bound data source as a protected section: a failure
// inside ends the section and gives false; the caller takes its recovery
// branch. The grid's navigation and cell reads all go through this one place.
bool runProtected(const std::function<void()>& body);

}  // namespace ws
