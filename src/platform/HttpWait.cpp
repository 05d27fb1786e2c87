#include "platform/HttpWait.hpp"

#include <condition_variable>
#include <mutex>

namespace veltrane::platform {
namespace {

// Shared by the completion and the waiter only, so that a late outcome changes nothing the
// waiter still looks at.
struct Pending {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<HttpOutcome> outcome;
};

} // namespace

std::optional<HttpOutcome> getAndWait(HttpClient& http, HttpRequest request,
                                      std::chrono::milliseconds limit) {
    auto pending = std::make_shared<Pending>();
    const auto task = http.get(std::move(request), [pending](HttpOutcome outcome) {
        const std::lock_guard lock(pending->mutex);
        pending->outcome = std::move(outcome);
        pending->arrived.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    if (!pending->arrived.wait_for(lock, limit, [&] { return pending->outcome.has_value(); })) {
        lock.unlock();
        task->cancel();
        return std::nullopt;
    }
    return std::move(pending->outcome);
}

} // namespace veltrane::platform
