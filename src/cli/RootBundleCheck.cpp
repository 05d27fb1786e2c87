/*
 * Checks the bundle parts in list order and reports only the first fault found; an empty list
 * passes.
 */
#include "cli/RootBundleCheck.hpp"

#include <sys/stat.h>

namespace veltrane::cli {

std::optional<std::string> whyRootRefuses(const std::vector<platform::BundlePart>& parts) {
    for (const auto& part : parts) {
        if (!part.found) {
            return part.name + " cannot be read";
        }
        if (part.found->owner != 0) {
            return part.name + " is not root's";
        }
        // Either the group or the other write bit alone refuses the part, while the owner's own
        // write bit is allowed.
        if ((part.found->mode & (S_IWGRP | S_IWOTH)) != 0) {
            return "others than root can write " + part.name;
        }
    }
    return std::nullopt;
}

} // namespace veltrane::cli
