#include "platform/simulated/FileLog.hpp"

#include "support/Expected.hpp"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace veltrane::platform::simulated {

void FileLog::write(std::string_view entry) {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return; // the log is best effort: nothing else may fail because it cannot be written
    }
    std::string line(entry);
    line += '\n';
    ignoreResult(::write(fd, line.data(), line.size())); // best effort, as above
    ::close(fd);
}

} // namespace veltrane::platform::simulated
