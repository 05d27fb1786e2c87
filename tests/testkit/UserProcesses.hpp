#pragma once

#include <filesystem>
#include <optional>
#include <sys/types.h>

// What any process of a local user can do to files, done by a process forked for it, as another
// uid when one is given (a test that runs as root may take any uid, in the user database or not).
namespace veltrane::testing {

// A process that holds the lock on a file, as any process that can open the file for reading
// could, until the value goes away; it makes the file when it is missing. Throws when it cannot
// take the lock.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& lockFile,
                        std::optional<uid_t> as = std::nullopt);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    pid_t pid_ = -1;
};

// Whether a process of the uid can take the lock on the file.
bool canHoldLock(const std::filesystem::path& lockFile, uid_t as);

// A process of the uid that exchanges the two names (renameat2 with RENAME_EXCHANGE) over and
// over, as fast as it can, until the value goes away. Throws when the first exchange fails.
class NameExchanger {
public:
    NameExchanger(const std::filesystem::path& one, const std::filesystem::path& other, uid_t as);
    ~NameExchanger();
    NameExchanger(const NameExchanger&) = delete;
    NameExchanger& operator=(const NameExchanger&) = delete;

private:
    pid_t pid_ = -1;
};

} // namespace veltrane::testing
