#pragma once

#include "platform/Files.hpp"
#include "platform/Platform.hpp"

#include <optional>
#include <string_view>

namespace veltrane::platform {

// The guard under which this process writes the files in a user's home folder: one when it has
// root rights and the user is another one that the database knows, since such a user may plant
// links, pipes and hard links there; none for the process's own files.
[[nodiscard]] std::optional<WriteGuard> writeGuardFor(const Platform& mac,
                                                      std::string_view userName);
// The same for the user's entry in the database, already looked up.
[[nodiscard]] std::optional<WriteGuard> writeGuardFor(const Platform& mac,
                                                      const std::optional<User>& user);

} // namespace veltrane::platform
