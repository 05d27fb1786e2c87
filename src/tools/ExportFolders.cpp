#include "tools/ExportFolders.hpp"

#include "platform/FileDescriptor.hpp"
#include "platform/Platform.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltrane::tools {

using platform::FileDescriptor;
namespace {

// As many as the system itself follows in one path.
constexpr int maxLinks = 40;

bool ownedByThem(uid_t owner, std::optional<uid_t> user) {
    return owner == 0 || (user && owner == *user);
}

std::deque<std::string> partsOf(std::string_view path) {
    std::deque<std::string> parts;
    while (!path.empty()) {
        const auto end = path.find('/');
        const auto part = path.substr(0, end);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    }
    return parts;
}

Error refusal(const std::string& shown, std::string_view why) {
    return Error{shown + " " + std::string(why), std::string(why), EPERM};
}

Error systemError(const std::string& shown, int error) {
    return Error{"cannot open the folder " + shown + ": " + std::strerror(error),
                 std::strerror(error), error};
}

struct WalkedFolder {
    FileDescriptor fd;
    std::string shown; // its Mac path
};

std::optional<Error> refusalOf(const WalkedFolder& folder, std::optional<uid_t> user) {
    struct stat status {};
    if (::fstat(folder.fd.get(), &status) != 0) {
        return systemError(folder.shown, errno);
    }
    if (const auto why = changeableByOthers(status, user)) {
        return refusal(folder.shown, *why);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> changeableByOthers(const struct stat& folder,
                                                   std::optional<uid_t> user) {
    if (!ownedByThem(folder.st_uid, user)) {
        return "belongs to another user";
    }
    const bool rootsSticky = folder.st_uid == 0 && (folder.st_mode & S_ISVTX) != 0;
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !rootsSticky) {
        return "can be changed by other users";
    }
    return std::nullopt;
}

std::optional<uid_t> actingUser(const platform::Platform& mac) {
    if (const auto user = mac.users.processUser()) {
        return user->uid;
    }
    return mac.users.hasRootRights() ? std::optional<uid_t>(0) : std::nullopt;
}

Expected<platform::Folder> openFolderOnlyTheUserCanChange(const platform::Platform& mac,
                                                          std::string_view macPath) {
    const auto user = actingUser(mac);
    // The folders from the Mac's root down to where the walk is; ".." goes back up it.
    std::vector<WalkedFolder> walked;
    const auto startAtRoot = [&]() -> std::optional<Error> {
        walked.clear();
        walked.push_back(
            {FileDescriptor(::open(mac.paths.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
             "/"});
        if (walked.back().fd.get() < 0) {
            return systemError("/", errno);
        }
        return refusalOf(walked.back(), user);
    };
    if (auto refused = startAtRoot()) {
        return *refused;
    }
    auto parts = partsOf(macPath);
    int links = 0;
    while (!parts.empty()) {
        const auto part = std::move(parts.front());
        parts.pop_front();
        if (part == "..") {
            if (walked.size() > 1) {
                walked.pop_back();
            }
            continue;
        }
        const int here = walked.back().fd.get();
        auto shown = walked.back().shown == "/" ? "/" + part : walked.back().shown + "/" + part;
        FileDescriptor next(
            ::openat(here, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() >= 0) {
            walked.push_back({std::move(next), std::move(shown)});
            if (auto refused = refusalOf(walked.back(), user)) {
                return *refused;
            }
            continue;
        }
        const int error = errno;
        struct stat link {};
        if (::fstatat(here, part.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(link.st_mode)) {
            return systemError(shown, error);
        }
        // The link's folder was checked; the link itself may still be another's, in a sticky one.
        if (!ownedByThem(link.st_uid, user)) {
            return refusal(shown, "is a link of another user");
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(here, part.c_str(), target, sizeof target);
        if (length < 0 || ++links > maxLinks) {
            return systemError(shown, length < 0 ? errno : ELOOP);
        }
        const std::string_view targetPath(target, static_cast<std::size_t>(length));
        auto targetParts = partsOf(targetPath);
        parts.insert(parts.begin(), targetParts.begin(), targetParts.end());
        if (targetPath.starts_with('/')) {
            if (auto refused = startAtRoot()) {
                return *refused;
            }
        }
    }
    return platform::Folder::opened(mac.paths.file(macPath), std::move(walked.back().fd));
}

} // namespace veltrane::tools
