// How many threads the host's work may keep busy.
#pragma once

namespace host {

// The processors that this process may run on, which a CPU mask (taskset, a container's quota of
// cores) can make fewer than the machine has. At least 1.
int usableProcessors();

}  // namespace host
