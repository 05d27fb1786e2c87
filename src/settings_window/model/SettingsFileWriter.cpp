#include "settings_window/model/SettingsFileWriter.hpp"

#include "platform/Files.hpp"
#include "platform/Platform.hpp"
#include "plist/Codec.hpp"
#include "settings/AppSettings.hpp"
#include "settings/SettingsCoding.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::settings_window {

Expected<Done> writeSettingsFile(const platform::Platform& mac, std::string_view path,
                                 const settings::AppSettings& settings) {
    const auto data = plist::writeXml(settings::encodeSettings(settings));
    // A text the format cannot carry (a NUL in a pasted text) would be written as it is and
    // refused by every later load.
    auto readBack = plist::parseXml(data);
    const auto decoded = readBack ? settings::decodeSettings(*readBack)
                                  : Expected<settings::AppSettings>(readBack.error());
    if (!decoded) {
        return Error{"the settings cannot be written as a property list that reads back: " +
                     decoded.error().message};
    }
    const auto file = mac.paths.file(path);
    // Replacing the file would get round a file made read-only to keep it as it is.
    if (::access(file.onHost.c_str(), W_OK) != 0 && errno != ENOENT) {
        return Error{"cannot write " + std::string(path) + ": " + std::strerror(errno)};
    }
    std::optional<platform::WriteGuard> guard;
    struct stat existing {};
    // The new file is the process's own; hand it on only when the old one was someone else's.
    if (::stat(file.onHost.c_str(), &existing) == 0 &&
        (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        guard = platform::WriteGuard{file.onHost.parent_path(), existing.st_uid, existing.st_gid};
    }
    return platform::writeFileAtomically(file, data, {}, guard);
}

} // namespace veltrane::settings_window
