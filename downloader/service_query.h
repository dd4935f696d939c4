// ServiceQueryThread: the worker that Run starts with its QueryParams block.
#pragma once

#include "downloader/query_params.h"
#include "downloader/scoped_hook.h"

namespace brelix {

// Thread procedure: takes ownership of params (a QueryParams from new),
// copies it, releases it and runs the query. Returns the exit code: 0 when
// the exchange ran to its end, 1 when the query gave up.
unsigned ServiceQueryThread(void* params);

// Test seam: called on the worker with each block it receives, before the
// block is copied and released.
using QueryObserver = void (*)(const QueryParams& block);
using ScopedQueryObserver = ScopedHook<QueryObserver>;

} // namespace brelix
