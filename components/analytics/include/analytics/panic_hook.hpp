#pragma once

#include <memory>
#include <string>

#include "analytics/analytics.hpp"
#include "concurrency/thread.hpp"

namespace analytics {

// "<message> (<file>:<line>:<column>)", or "<message> ()" when the panic has no location.
std::string panic_text(const concurrency::Panic& panic);

// Records the usage event "panic" with {"info": panic_text(panic)}.
void panic_hook(Analytics& analytics, const concurrency::Panic& panic);

// Makes `analytics` the receiver of every panic: the thread-start helper's panic reporter feeds
// `panic_hook`, and std::terminate reports the exception it ends on (its message, or "terminate
// called" without one) the same way, flushes for at most kExitFlushLimit and then aborts as
// before. The hook holds `analytics` weakly: once the client is gone, panics are only logged.
void install_panic_hook(const std::shared_ptr<Analytics>& analytics);

}  // namespace analytics
