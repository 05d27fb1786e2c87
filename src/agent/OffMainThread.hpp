#pragma once

#include "agent/AgentLoop.hpp"
#include "platform/Log.hpp"
#include "support/Expected.hpp"

#include <type_traits>
#include <utility>

namespace veltrane::agent {

// Inside a catch block: what was thrown, logged as one line, as the Error its caller is told.
// Never throws, whatever the log does.
Error backgroundWorkFailure(platform::Log& log) noexcept;

// The one way work that waits (on a child, a file, an archive) leaves the main thread: `work`
// runs on the background runner and `then` gets its result on the main loop. Work that throws
// ends no process: what it threw is logged and `failed` gets it on the main loop instead of
// `then`. Nothing waits for the work, quitting neither (the runner's policy); what `then` and
// `failed` use must live as long as the loop may still run them, and both go on the main loop.
struct OffMainThread {
    AgentLoop& loop;
    BackgroundRunner& background;
    platform::Log& log;

    template <class Work, class Then, class Failed>
    void run(Work work, Then then, Failed failed) const {
        background.run([&loop = loop, &log = log, work = std::move(work), then = std::move(then),
                        failed = std::move(failed)]() mutable {
            using Result = decltype(work());
            using Outcome = Expected<std::conditional_t<std::is_void_v<Result>, Done, Result>>;
            auto outcome = [&]() -> Outcome {
                try {
                    if constexpr (std::is_void_v<Result>) {
                        work();
                        return Done{};
                    } else {
                        return work();
                    }
                } catch (...) {
                    return backgroundWorkFailure(log);
                }
            }();
            loop.post([then = std::move(then), failed = std::move(failed),
                       outcome = std::move(outcome)]() mutable {
                if (!outcome) {
                    failed(outcome.error());
                } else if constexpr (std::is_void_v<Result>) {
                    then();
                } else {
                    then(std::move(*outcome));
                }
            });
        });
    }
};

} // namespace veltrane::agent
