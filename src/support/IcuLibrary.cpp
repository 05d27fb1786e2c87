#include "support/IcuLibrary.hpp"

#include "support/LoadedLibrary.hpp"

// ICU's functions carry its major version in their names (ucal_open is ucal_open_72).
#define VELTRANE_ICU_NAME_TEXT(function) #function
#define VELTRANE_ICU_NAME(function) VELTRANE_ICU_NAME_TEXT(function)

namespace veltrane {
namespace {

Expected<IcuLibrary> load() {
    // The tables are a library of their own, which the common one loads: opened by name too, so
    // that they count among the libraries loaded on first use even where Qt loaded ICU already.
    auto tables = LoadedLibrary::open("libicudata.so." U_ICU_VERSION_SHORT);
    if (!tables) {
        return tables.error();
    }
    auto common = LoadedLibrary::open("libicuuc.so." U_ICU_VERSION_SHORT);
    if (!common) {
        return common.error();
    }
    auto i18n = LoadedLibrary::open("libicui18n.so." U_ICU_VERSION_SHORT);
    if (!i18n) {
        return i18n.error();
    }
    IcuLibrary icu{};
    i18n->bind(icu.ucalOpen, VELTRANE_ICU_NAME(ucal_open));
    i18n->bind(icu.ucalClose, VELTRANE_ICU_NAME(ucal_close));
    i18n->bind(icu.ucalClear, VELTRANE_ICU_NAME(ucal_clear));
    i18n->bind(icu.ucalSetDateTime, VELTRANE_ICU_NAME(ucal_setDateTime));
    i18n->bind(icu.ucalSetMillis, VELTRANE_ICU_NAME(ucal_setMillis));
    i18n->bind(icu.ucalGetMillis, VELTRANE_ICU_NAME(ucal_getMillis));
    i18n->bind(icu.ucalGet, VELTRANE_ICU_NAME(ucal_get));
    i18n->bind(icu.ucalSet, VELTRANE_ICU_NAME(ucal_set));
    i18n->bind(icu.ucalSetGregorianChange, VELTRANE_ICU_NAME(ucal_setGregorianChange));
    i18n->bind(icu.udatOpen, VELTRANE_ICU_NAME(udat_open));
    i18n->bind(icu.udatClose, VELTRANE_ICU_NAME(udat_close));
    i18n->bind(icu.udatSetLenient, VELTRANE_ICU_NAME(udat_setLenient));
    i18n->bind(icu.udatSetCalendar, VELTRANE_ICU_NAME(udat_setCalendar));
    i18n->bind(icu.udatFormat, VELTRANE_ICU_NAME(udat_format));
    i18n->bind(icu.udatParse, VELTRANE_ICU_NAME(udat_parse));
    i18n->bind(icu.uplrulesOpen, VELTRANE_ICU_NAME(uplrules_open));
    i18n->bind(icu.uplrulesClose, VELTRANE_ICU_NAME(uplrules_close));
    i18n->bind(icu.uplrulesSelect, VELTRANE_ICU_NAME(uplrules_select));
    common->bind(icu.ulocForLanguageTag, VELTRANE_ICU_NAME(uloc_forLanguageTag));
    common->bind(icu.ulocGetLanguage, VELTRANE_ICU_NAME(uloc_getLanguage));
    common->bind(icu.uStrFromUTF8WithSub, VELTRANE_ICU_NAME(u_strFromUTF8WithSub));
    common->bind(icu.uStrToUTF8, VELTRANE_ICU_NAME(u_strToUTF8));
    common->bind(icu.uErrorName, VELTRANE_ICU_NAME(u_errorName));
    for (const auto* bound : {&*common, &*i18n}) {
        if (const auto complete = bound->complete(); !complete) {
            return complete.error();
        }
    }
    return icu;
}

} // namespace

std::u16string IcuLibrary::utf16(std::string_view text) const {
    std::u16string result(text.size(), u'\0'); // never more units than bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    uStrFromUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
                        static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return result;
}

std::string IcuLibrary::utf8(std::u16string_view text) const {
    std::string result(text.size() * 3, '\0'); // at most three bytes for each unit
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    uStrToUTF8(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
               static_cast<int32_t>(text.size()), &status);
    result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return result;
}

const Expected<IcuLibrary>& icuLibrary() {
    // Never destroyed: threads that outlive main may still format a date while the process ends.
    static const auto* const library = new Expected<IcuLibrary>([] {
        auto loaded = load();
        if (!loaded) {
            return Expected<IcuLibrary>(Error{"ICU cannot be used: " + loaded.error().message});
        }
        return loaded;
    }());
    return *library;
}

} // namespace veltrane
