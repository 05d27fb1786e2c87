/*
 * Converts between plist values and the settings tree by walking each described struct's Schema
 * fields at compile time. decodeValue picks one case by type: a described struct must be a
 * dictionary, with its fields decoded in schema order; a vector must be a non-empty array, decoded
 * element by element; any other type must be held by the value as that type. Each level extends a
 * key path, so the first failure names where it happened. encodeValue walks the same three cases
 * back and leaves out empty optionals. encodeDictionary is instantiated here for the tree's types,
 * so other files need only the header.
 */
#include "settings/SettingsCoding.hpp"

#include "settings/SettingsSchema.hpp"

#include <optional>
#include <type_traits>

namespace veltrane::settings {
namespace {

// The name the XML format gives the type a field needs.
template <class T> const char* neededTypeName() {
    if constexpr (Described<T>) {
        return "dict";
    } else if constexpr (VectorTraits<T>::value) {
        return "array";
    } else {
        // For a scalar, a default-made T is wrapped, so the name always follows plist's own naming
        // for that type.
        return plist::typeName(plist::Value(T{}));
    }
}

std::string keyPath(const std::string& parent, std::string_view key) {
    // For parent "Main_Settings[0]" and key "companyName", this gives
    // "Main_Settings[0].companyName".
    return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

std::string described(const std::string& path) {
    return path.empty() ? "the root" : path;
}

// Such as "Main_Settings[0]: expected dict, found " followed by plist's name for the type it
// found.
template <class T> Error wrongType(const plist::Value& found, const std::string& path) {
    return Error{described(path) + ": expected " + neededTypeName<T>() + ", found " +
                 plist::typeName(found)};
}

template <class T> Expected<T> decodeValue(const plist::Value& value, const std::string& path);

// It sets failure and returns false to stop the caller's fold. A missing optional key leaves the
// member as default construction made it.
template <class Struct, class Member>
[[nodiscard]] bool decodeField(const plist::Dictionary& dictionary, const std::string& path,
                               const Field<Struct, Member>& field, Struct& into,
                               std::optional<Error>& failure) {
    const auto at = dictionary.find(field.key);
    const auto fieldPath = keyPath(path, field.key);
    if (at == dictionary.end()) {
        if constexpr (!OptionalTraits<Member>::value) {
            failure = Error{fieldPath + ": the required key is missing"};
            return false;
        }
        return true;
    }
    // A present key is decoded to the optional's element type, so an optional field gets the same
    // checks as a required one.
    auto decoded = decodeValue<typename OptionalTraits<Member>::Element>(at->second, fieldPath);
    if (!decoded) {
        failure = decoded.error();
        return false;
    }
    into.*field.member = std::move(*decoded);
    return true;
}

template <class T> Expected<T> decodeValue(const plist::Value& value, const std::string& path) {
    if constexpr (Described<T>) {
        const auto* dictionary = value.as<plist::Dictionary>();
        if (dictionary == nullptr) {
            return wrongType<T>(value, path);
        }
        T decoded;
        std::optional<Error> failure;
        // The fold stops at the first field that fails, which leaves its reason in failure.
        const bool decodedAll = std::apply(
            [&](const auto&... field) {
                return (decodeField(*dictionary, path, field, decoded, failure) && ...);
            },
            Schema<T>::fields);
        if (!decodedAll) {
            return *failure;
        }
        return decoded;
    } else if constexpr (VectorTraits<T>::value) {
        const auto* array = value.as<plist::Array>();
        if (array == nullptr) {
            return wrongType<T>(value, path);
        }
        // This also rejects an optional field whose key is present with an empty array, since
        // decodeField sends it here.
        if (array->empty()) {
            return Error{described(path) + ": the array is empty; it needs at least one element"};
        }
        T decoded;
        for (std::size_t i = 0; i < array->size(); ++i) {
            auto element = decodeValue<typename VectorTraits<T>::Element>(
                (*array)[i], path + "[" + std::to_string(i) + "]");
            if (!element) {
                return element.error();
            }
            decoded.push_back(std::move(*element));
        }
        return decoded;
    } else {
        // The value must hold T itself; any other type fails with wrongType and is not converted.
        const auto* scalar = value.as<T>();
        if (scalar == nullptr) {
            return wrongType<T>(value, path);
        }
        return *scalar;
    }
}

template <class T> plist::Value encodeValue(const T& value) {
    if constexpr (Described<T>) {
        plist::Dictionary dictionary;
        std::apply(
            [&](const auto&... field) {
                const auto put = [&](const auto& f) {
                    const auto& member = value.*f.member;
                    // remove_cvref_t is needed because member is a const reference, and
                    // OptionalTraits is matched on the bare type.
                    if constexpr (OptionalTraits<std::remove_cvref_t<decltype(member)>>::value) {
                        if (member) {
                            dictionary.emplace(f.key, encodeValue(*member));
                        }
                    } else {
                        dictionary.emplace(f.key, encodeValue(member));
                    }
                };
                (put(field), ...);
            },
            Schema<T>::fields);
        return dictionary;
    } else if constexpr (VectorTraits<T>::value) {
        plist::Array array;
        for (const auto& element : value) {
            array.push_back(encodeValue(element));
        }
        return array;
    } else {
        return plist::Value(value);
    }
}

} // namespace

Expected<AppSettings> decodeSettings(const plist::Value& root) {
    // The root path is empty, so a failure at the top names "the root".
    return decodeValue<AppSettings>(root, "");
}

plist::Value encodeSettings(const AppSettings& settings) {
    return encodeValue(settings);
}

template <class Dictionary> plist::Value encodeDictionary(const Dictionary& dictionary) {
    return encodeValue(dictionary);
}
// The template is defined only in this file, so each dictionary type callers may pass is
// instantiated here explicitly.
template plist::Value encodeDictionary(const AppSettings&);
template plist::Value encodeDictionary(const MainSettings&);
template plist::Value encodeDictionary(const BrandingSettings&);
template plist::Value encodeDictionary(const NudgeSettings&);
template plist::Value encodeDictionary(const NudgeOptionalFeatures&);
template plist::Value encodeDictionary(const NudgeOSVersionRequirements&);
template plist::Value encodeDictionary(const NudgeUpdateElements&);
template plist::Value encodeDictionary(const NudgeUserExperience&);
template plist::Value encodeDictionary(const NudgeUserInterface&);
template plist::Value encodeDictionary(const MajorSettings&);

} // namespace veltrane::settings
