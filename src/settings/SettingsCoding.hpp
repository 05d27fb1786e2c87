#pragma once

#include "plist/Value.hpp"
#include "settings/SettingsTree.hpp"
#include "support/Expected.hpp"

namespace veltrane::settings {

// Strict decoding: a required key missing, a value of another type or an empty array rejects the
// whole tree with an Error naming the key path (for example Main_Settings[0].companyName).
// Unknown keys are ignored; optional keys that are missing stay absent.
Expected<AppSettings> decodeSettings(const plist::Value& root);

// Writes every required field and only the optional fields that hold a value, model keys only.
plist::Value encodeSettings(const AppSettings& settings);

// The same for one dictionary of the tree (MainSettings, NudgeUserInterface, ...), as it is in the
// file.
template <class Dictionary> plist::Value encodeDictionary(const Dictionary& dictionary);

} // namespace veltrane::settings
