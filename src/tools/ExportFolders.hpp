#pragma once

#include "platform/Files.hpp"
#include "platform/PlatformFwd.hpp"
#include "support/Expected.hpp"

#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace veltrane::tools {

// Why someone other than `user` and root could change what is in a folder of this status: "belongs
// to another user" or "can be changed by other users"; none when nobody else can. A sticky folder
// of root's, such as /private/tmp, passes: only their owners may rename or remove its entries.
std::optional<std::string_view> changeableByOthers(const struct stat& folder,
                                                   std::optional<uid_t> user);

// Whom the process acts for: the database's entry for its user, else root when it has root
// rights; none when neither.
std::optional<uid_t> actingUser(const platform::Platform& mac);

// The folder at the Mac path, opened from the Mac's root down, one folder at a time and never
// through a link it did not check, when that folder and every folder above it are changeable by
// none but the acting user and root (changeableByOthers) and every link on the way belongs to one
// of them; a link's target is walked the same way (an absolute one from the Mac's root). What is
// done in the folder returned is done in the folder that was checked. Otherwise an Error whose
// message is the folder's or link's Mac path followed by why, such as "/Users/Shared/drop belongs
// to another user".
Expected<platform::Folder> openFolderOnlyTheUserCanChange(const platform::Platform& mac,
                                                          std::string_view macPath);

} // namespace veltrane::tools
