#include "tools/HostFiles.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace veltrane::tools {
namespace {

Error systemError(const std::string& what, const platform::FilePath& path, int error = errno) {
    return Error{what + " " + path.shown + ": " + std::strerror(error)};
}

} // namespace

Expected<Done> replaceFolder(const platform::Folder& from, const std::string& name,
                             const platform::Folder& to, const std::string& aside) {
    struct stat existing {};
    const bool replacing =
        ::fstatat(to.descriptor(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing &&
        ::renameat(to.descriptor(), name.c_str(), from.descriptor(), aside.c_str()) != 0) {
        return systemError("cannot replace", to.file(name));
    }
    if (::renameat(from.descriptor(), name.c_str(), to.descriptor(), name.c_str()) != 0) {
        const int error = errno;
        if (replacing) {
            ::renameat(from.descriptor(), aside.c_str(), to.descriptor(), name.c_str());
        }
        return systemError("cannot create", to.file(name), error);
    }
    return Done{};
}

} // namespace veltrane::tools
