/*
 * Resolves user-visible texts from the bundle's .lproj tables. The constructor picks a language
 * once, and table reads and caches each table by full path. text looks up a key with an English
 * fallback. pluralText expands a stringsdict entry's variables into plural forms before
 * formatLocalized fills in the count, with plural categories from ICU when it can be loaded.
 */
#include "settings/Localization.hpp"

#include "platform/Platform.hpp"
#include "platform/PlistFiles.hpp"
#include "support/IcuLibrary.hpp"
#include "support/WholeNumber.hpp"

#include <iterator>
#include <memory>

namespace veltrane::settings {
namespace {

// The language's plural category for the count ("one", "few", "other", ...); "other", which every
// table has, where ICU cannot be used.
std::string pluralCategory(const std::string& language, std::int64_t count) {
    const auto& loaded = icuLibrary();
    if (!loaded) {
        return "other";
    }
    const auto& icu = *loaded;
    UErrorCode status = U_ZERO_ERROR;
    // The rules handle is closed by the library's own close function when this scope ends, on
    // every return path.
    const std::unique_ptr<UPluralRules, decltype(icu.uplrulesClose)> rules(
        icu.uplrulesOpen(language.c_str(), &status), icu.uplrulesClose);
    UChar category[32] = {}; // the longest category is "other"
    // The select call runs only when opening succeeded; a failure there or an empty result falls
    // back to "other".
    const auto length = U_SUCCESS(status) && rules
                            ? icu.uplrulesSelect(rules.get(), static_cast<double>(count), category,
                                                 static_cast<int32_t>(std::size(category)), &status)
                            : 0;
    if (U_FAILURE(status) || length <= 0) {
        return "other";
    }
    // ICU gives the category as UTF-16 code units, which are converted to UTF-8 for the table
    // lookup.
    return icu.utf8({category, static_cast<std::size_t>(length)});
}

// The variable's form for the count: "zero" for 0 when the table has it, as the platform does,
// else the language's category, else "other".
std::string pluralForm(const plist::Dictionary& variable, const std::string& language,
                       std::int64_t count) {
    // Candidates are tried in order: "zero" only for a count of 0 (an empty key otherwise), then
    // the language's category, then "other". For a count of 1 in English that is "", "one",
    // "other".
    for (const auto& category : {count == 0 ? std::string("zero") : std::string(),
                                 pluralCategory(language, count), std::string("other")}) {
        if (auto form = plist::valueOf<std::string>(variable, category)) {
            return *form;
        }
    }
    return {};
}

} // namespace

Localization::Localization(const platform::Platform& mac) : mac_(mac), language_("en") {
    const auto resources = mac.paths.bundleResources();
    const auto has = [&](const std::string& language) {
        return mac.paths.exists(resources + "/" + language + ".lproj");
    };
    for (const auto& preferred : mac.machine.languages()) {
        // A preferred "pt-BR" or "pt_BR" also tries its base "pt", after the full tag and before
        // moving on to the next preferred language.
        const auto base = preferred.substr(0, preferred.find_first_of("-_"));
        for (const auto& candidate : {preferred, base}) {
            if (has(candidate)) {
                language_ = candidate;
                return;
            }
        }
    }
}

std::string Localization::tablePath(std::string_view table, std::string_view extension) const {
    return mac_.paths.bundleResources() + "/" + language_ + ".lproj/" + std::string(table) +
           std::string(extension);
}

const std::optional<plist::Dictionary>& Localization::table(std::string_view name,
                                                            std::string_view extension) const {
    auto path = tablePath(name, extension);
    // A failed read is cached as none too, so a missing table is not looked for again.
    if (const auto cached = tables_.find(path); cached != tables_.end()) {
        return cached->second;
    }
    auto read = platform::readPlistDictionary(mac_.paths.file(path));
    // The returned reference points into the map, whose entries keep their address as more tables
    // are added.
    return tables_.emplace(std::move(path), read ? std::optional(std::move(*read)) : std::nullopt)
        .first->second;
}

std::string Localization::text(std::string_view table, std::string_view key,
                               std::string_view englishDefault) const {
    const auto& texts = this->table(table, ".strings");
    const auto found = texts ? plist::valueOf<std::string>(*texts, key) : std::nullopt;
    return found ? *found : std::string(englishDefault);
}

std::string Localization::pluralText(std::string_view table, std::string_view key,
                                     std::int64_t count) const {
    const auto& plurals = this->table(table, ".stringsdict");
    const auto entry = plurals ? plist::valueOf<plist::Dictionary>(*plurals, key) : std::nullopt;
    if (!entry) {
        return {};
    }
    auto format = plist::valueOf<std::string>(*entry, "NSStringLocalizedFormatKey").value_or("");
    // Each "%#@name@" becomes the named variable's plural form.
    for (auto at = format.find("%#@"); at != std::string::npos; at = format.find("%#@", at)) {
        const auto end = format.find('@', at + 3);
        if (end == std::string::npos) {
            // An unterminated marker stops expansion and leaves the rest of the format as it is.
            break;
        }
        const auto variable = plist::valueOf<plist::Dictionary>(
            *entry, std::string_view(format).substr(at + 3, end - at - 3));
        const auto form = variable ? pluralForm(*variable, language_, count) : std::string();
        format.replace(at, end + 1 - at, form);
        at += form.size();
    }
    // The count is passed as the only argument, so the form's %d or %@ both become its decimal
    // digits.
    return formatLocalized(format, {std::to_string(count)});
}

std::string formatLocalized(std::string_view format, const std::vector<std::string>& arguments) {
    std::string result;
    std::size_t next = 0;
    while (!format.empty()) {
        const auto percent = format.find('%');
        result += format.substr(0, percent);
        if (percent == std::string_view::npos) {
            break;
        }
        format.remove_prefix(percent);
        if (format.starts_with("%%")) {
            result += '%';
            format.remove_prefix(2);
            continue;
        }
        // "%" [digits "$"] then "@", "d", "i", "ld" or "lld".
        std::string_view rest = format.substr(1);
        std::optional<std::size_t> position;
        if (const auto dollar = rest.find('$'); dollar != std::string_view::npos) {
            if (const auto n = parseWholeNumber(rest.substr(0, dollar)); n && *n > 0) {
                position = static_cast<std::size_t>(*n - 1);
                rest.remove_prefix(dollar + 1);
            }
        }
        std::size_t length = 0;
        // At most one kind can match, since none is a prefix of another; "l" alone matches
        // nothing.
        for (const std::string_view kind : {"@", "d", "i", "ld", "lld"}) {
            if (rest.starts_with(kind)) {
                length = kind.size();
            }
        }
        const auto index = position.value_or(next);
        // An unknown kind or a missing argument copies just the percent sign and resumes after it,
        // so the rest of the placeholder stays verbatim.
        if (length == 0 || index >= arguments.size()) {
            result += '%';
            format.remove_prefix(1);
            continue;
        }
        result += arguments[index];
        // A positional placeholder leaves the sequential counter alone, so "%2$@ %@" takes the
        // second argument, then the first.
        next = position ? next : next + 1;
        format.remove_prefix(format.size() - rest.size() + length);
    }
    return result;
}

} // namespace veltrane::settings
