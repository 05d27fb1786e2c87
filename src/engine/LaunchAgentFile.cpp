/*
 * Writes a user's LaunchAgent file, first making its folder when it is missing. Each failure is
 * logged with the caller's own wording.
 */
#include "engine/LaunchAgentFile.hpp"

#include "platform/Files.hpp"
#include "platform/WriteGuards.hpp"

#include <filesystem>

namespace veltrane::engine {

bool writeLaunchAgentFile(const platform::Platform& mac, std::string_view user,
                          const std::string& path, std::string_view text,
                          const LaunchAgentFileLines& lines) {
    // One guard, for the given user, covers both the folder creation and the file write.
    const auto guard = platform::writeGuardFor(mac, user);
    const auto folder = std::filesystem::path(path).parent_path().string();
    // An existing folder is used as it is; only a missing one is created, and its creation is
    // logged.
    if (!mac.paths.exists(folder)) {
        if (const auto created = platform::createFolders(mac.paths.file(folder), guard); !created) {
            mac.log.write(lines.folderFailed(folder, created.error()));
            return false;
        }
        mac.log.write(lines.folderCreated(folder));
    }
    // launchd refuses an agent that others may write.
    const auto written = platform::writeFileAtomically(
        mac.paths.file(path), text,
        platform::AtomicWrite{.replaceExisting = true, .mode = mode_t{0644}}, guard);
    if (!written) {
        mac.log.write(lines.writeFailed(written.error()));
        return false;
    }
    return true;
}

} // namespace veltrane::engine
