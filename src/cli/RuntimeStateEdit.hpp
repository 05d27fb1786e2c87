#pragma once

#include "cli/CommandOutput.hpp"
#include "plist/Value.hpp"
#include "settings/RuntimeKeys.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace veltrane::cli {

// The commands' edits of one key of a runtime plist: the console user's, or the process user's
// when nobody is logged in. The messages name that user and the plist's Mac path.

// A message made for the user whose plist was changed.
using UserMessage = std::function<std::string(const std::string& user)>;

// Changes the plist, keeping every key the change leaves; a file that does not decode is moved
// aside and replaced by one that holds only what the change sets.
CommandOutcome changeRuntimeState(const platform::Platform& mac,
                                  const std::function<void(plist::Dictionary&)>& change,
                                  const UserMessage& success);

// Sets the key, keeping every other one.
template <class T, class V>
CommandOutcome setRuntimeKey(const platform::Platform& mac, const settings::RuntimeKey<T>& key,
                             V&& value, const UserMessage& success) {
    return changeRuntimeState(
        mac, [&](plist::Dictionary& state) { set(state, key, std::forward<V>(value)); }, success);
}

// What tells one removal command from another.
struct RuntimeKeyRemoval {
    std::string_view key;
    // Which stored values count as set; others stay where they are.
    std::function<bool(const plist::Value&)> isSet;
    std::string_view nothingToDo; // the verb that ends the message when there is no plist
    UserMessage notSet;
    std::function<std::string(const plist::Value& removed, const std::string& user)> removed;
};

// Removes the key when it is set; a missing file, or one that does not decode, is left as it is;
// one that cannot be read at all is a failure.
CommandOutcome removeRuntimeKey(const platform::Platform& mac, const RuntimeKeyRemoval& removal);

} // namespace veltrane::cli
