#pragma once

#include "platform/Clock.hpp"
#include "platform/Http.hpp"
#include "platform/Log.hpp"
#include "platform/MacPaths.hpp"
#include "platform/Machine.hpp"
#include "platform/Processes.hpp"
#include "platform/Users.hpp"

namespace veltrane::platform {

// Everything a component may ask of the machine. The composition root owns the implementations;
// tests hand in their own.
struct Platform {
    const MacPaths& paths;
    const Users& users;
    const Machine& machine;
    ProcessRunner& processes;
    HttpClient& http;
    Log& log;
    const Clock& clock;
};

} // namespace veltrane::platform
