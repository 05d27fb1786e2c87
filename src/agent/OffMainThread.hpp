#pragma once

#include "agent/AgentLoop.hpp"

#include <type_traits>
#include <utility>

namespace veltrane::agent {

// The one way work that waits (on a child, a file, an archive) leaves the main thread: `work`
// runs on the background runner and `then` gets its result on the main loop. Nothing waits for
// the work, quitting neither (the runner's policy); what `then` uses must live as long as the
// loop may still run it.
struct OffMainThread {
    AgentLoop& loop;
    BackgroundRunner& background;

    template <class Work, class Then> void run(Work work, Then then) const {
        background.run([&loop = loop, work = std::move(work), then = std::move(then)]() mutable {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                loop.post(std::move(then));
            } else {
                loop.post([then = std::move(then), result = work()]() mutable {
                    then(std::move(result));
                });
            }
        });
    }
};

} // namespace veltrane::agent
