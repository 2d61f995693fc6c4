// How many threads the host's work may keep busy.
#pragma once

namespace host {

// The processors that this process may run on, which its affinity mask (taskset, a container's
// cpuset) can make fewer than the machine has. At least 1.
int usableProcessors();

}  // namespace host
