#include "service/SimulatedService.hpp"

#include "service/ReplyFiles.hpp"

#include <csignal>
#include <fstream>
#include <httplib.h>
#include <regex>
#include <stdexcept>
#include <sys/socket.h>

namespace veltrane::simulated {
namespace {

const std::string host = "127.0.0.1";
const std::string json = "application/json";

void requireFile(const std::filesystem::path& file, std::string_view what) {
    if (!std::filesystem::exists(file)) {
        throw std::runtime_error("the simulated service has no " + std::string(what) + " at " +
                                 file.string() + " (run make-simulated-mac)");
    }
}

std::string_view checkKey(const httplib::Request& request, const std::string& appKey) {
    if (!request.has_header("AppKey")) {
        return "missing";
    }
    return request.get_header_value("AppKey") == appKey ? "valid" : "wrong";
}

void notFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("Not Found", "text/plain");
}

// TLS writes to a client that has gone away raise SIGPIPE in the writing thread; blocked here, it
// is blocked in every worker the listening thread starts too, and cannot end the whole process.
void blockBrokenPipeSignal() {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
}

} // namespace

SimulatedService::SimulatedService(std::filesystem::path macRoot, std::uint16_t port)
    : files_(macRoot) {
    requireFile(files_.certificate(), "server certificate");
    requireFile(files_.privateKey(), "server key");
    requireFile(files_.appKey(), "application key");
    appKey_ = readFileBytes(files_.appKey());
    server_ = std::make_unique<httplib::SSLServer>(files_.certificate().c_str(),
                                                   files_.privateKey().c_str());
    if (!server_->is_valid()) {
        throw std::runtime_error("the simulated service cannot use the certificate " +
                                 files_.certificate().string() + " with the key " +
                                 files_.privateKey().string());
    }
    // One request per connection, so that stopping never waits on a client's idle connection.
    server_->set_keep_alive_max_count(1);
    // httplib's default adds SO_REUSEPORT, which would let a second service share a taken port.
    server_->set_socket_options([](socket_t socket) {
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    server_->set_pre_routing_handler([this](const auto& request, auto& response) {
        try {
            answer(request, response);
        } catch (const std::exception& error) {
            response.status = 500;
            response.set_content(error.what(), "text/plain");
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    const int bound = port == 0 ? server_->bind_to_any_port(host)
                                : (server_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        throw std::runtime_error("the simulated service cannot listen on " + host + ":" +
                                 std::to_string(port) + "; is the port taken?");
    }
    port_ = static_cast<std::uint16_t>(bound);
    thread_ = std::thread([this] {
        blockBrokenPipeSignal();
        server_->listen_after_bind();
    });
    // The socket accepts connections already; stop() only takes effect once the loop runs.
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

SimulatedService::~SimulatedService() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    server_->stop();
    thread_.join();
}

std::string SimulatedService::baseURL(std::string_view name) const {
    return "https://" + host + ":" + std::to_string(port_) + "/" + std::string(name) + "/";
}

void SimulatedService::answer(const httplib::Request& request, httplib::Response& response) {
    static const std::regex itemsPath("/([^/]+)/items/.*");
    static const std::regex feedPath("/([^/]+)/appcast\\.xml");
    const auto keyCheck = checkKey(request, appKey_);
    record(request, keyCheck);
    std::smatch path;
    // The update feed is public: it needs no key.
    if (request.method == "GET" && std::regex_match(request.path, path, feedPath)) {
        if (const auto redirect = files_.feedRedirect(path[1].str());
            std::filesystem::exists(redirect)) {
            response.status = 302;
            response.set_header("Location", readFileBytes(redirect));
            return;
        }
        const auto feed = files_.feed(path[1].str());
        if (!std::filesystem::exists(feed)) {
            notFound(response);
            return;
        }
        response.set_content(readFileBytes(feed), "application/rss+xml");
        return;
    }
    if (request.method != "GET" || !std::regex_match(request.path, path, itemsPath)) {
        notFound(response);
        return;
    }
    if (keyCheck != "valid") {
        response.status = 403;
        response.set_content(R"({"message":"Forbidden"})", json);
        return;
    }
    const auto reply = readReply(files_, path[1].str());
    if (!reply) {
        notFound(response);
        return;
    }
    pause(reply->delay);
    response.status = reply->status;
    if (reply->location) {
        response.set_header("Location", *reply->location);
    }
    response.set_content(reply->body, json);
}

void SimulatedService::record(const httplib::Request& request, std::string_view keyCheck) {
    const auto accept = request.has_header("Accept") ? request.get_header_value("Accept") : "-";
    const std::lock_guard lock(mutex_);
    std::ofstream(files_.requestLog(), std::ios::app | std::ios::binary)
        << request.method << ' ' << request.target << " accept=" << accept << " appkey=" << keyCheck
        << '\n';
}

void SimulatedService::pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    stopSignal_.wait_for(lock, delay, [this] { return stopping_; });
}

} // namespace veltrane::simulated
