#pragma once

#include "platform/PlatformFwd.hpp"

#include <string>
#include <string_view>

namespace veltrane::agent {

// The bundle's CFBundleExecutable from its Contents/Info.plist when that is a non-empty text, else
// the bundle folder's name without its extension when that is not empty, else "Veltrane".
// bundle: a Mac path.
std::string bundleExecutableName(const platform::Platform& mac, std::string_view bundle);

// The running bundle's executable, "<bundle>/Contents/MacOS/<name>", as a Mac path.
std::string appExecutablePath(const platform::Platform& mac);

} // namespace veltrane::agent
