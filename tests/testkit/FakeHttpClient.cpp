/*
 * For each request, get picks the outcome of the longest matching prefix under the mutex, records
 * the request, and starts a thread that hands a copy of that outcome to the completion. Every
 * returned task shares the client's mutex and a cancel counter; cancelling only counts and does
 * not stop a reply already started. The destructor joins every reply thread, so completions finish
 * before the client is gone.
 */
#include "testkit/FakeHttpClient.hpp"

namespace veltrane::testing {
namespace {

class CountingTask final : public platform::HttpTask {
public:
    // The task refers to the client's mutex and counter and must not outlive the client.
    CountingTask(std::mutex& mutex, int& cancelled) : mutex_(mutex), cancelled_(cancelled) {}
    void cancel() override {
        const std::lock_guard lock(mutex_);
        ++cancelled_;
    }

private:
    std::mutex& mutex_;
    int& cancelled_;
};

} // namespace

FakeHttpClient::~FakeHttpClient() {
    for (auto& thread : replies_) {
        thread.join();
    }
}

void FakeHttpClient::answer(std::string prefix, platform::HttpOutcome outcome) {
    const std::lock_guard lock(mutex_);
    // A prefix given again replaces its outcome.
    answers_.insert_or_assign(std::move(prefix), std::move(outcome));
}

std::vector<platform::HttpRequest> FakeHttpClient::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

int FakeHttpClient::cancelled() const {
    const std::lock_guard lock(mutex_);
    return cancelled_;
}

std::unique_ptr<platform::HttpTask>
FakeHttpClient::get(platform::HttpRequest request,
                    std::function<void(platform::HttpOutcome)> completion) {
    const std::lock_guard lock(mutex_);
    const platform::HttpOutcome* outcome = nullptr;
    std::size_t matched = 0;
    for (const auto& [prefix, answer] : answers_) {
        if (request.url.starts_with(prefix) && prefix.size() >= matched) {
            outcome = &answer;
            matched = prefix.size();
        }
    }
    if (outcome) {
        // The outcome is copied, so a later answer() cannot change a reply already started; the
        // completion runs on that thread.
        replies_.emplace_back(
            [completion = std::move(completion), answer = *outcome] { completion(answer); });
    }
    requests_.push_back(std::move(request));
    // A task is returned even when no answer will come, so that a test can still count cancels.
    return std::make_unique<CountingTask>(mutex_, cancelled_);
}

platform::HttpOutcome reply(int status, std::string body) {
    return platform::HttpResponse{status, std::move(body)};
}

platform::HttpOutcome notConnected() {
    return platform::TransportError{platform::TransportFailure::NotConnected,
                                    "The Internet connection appears to be offline."};
}

platform::HttpOutcome timedOut() {
    return platform::TransportError{platform::TransportFailure::TimedOut, "The request timed out."};
}

platform::HttpOutcome transportError(std::string description) {
    return platform::TransportError{platform::TransportFailure::Other, std::move(description)};
}

} // namespace veltrane::testing
