#pragma once

namespace ws::bench {

// Registers the benchmarks of the data browser window on reply-shaped data.
void registerReplyBenchmarks();

}  // namespace ws::bench
