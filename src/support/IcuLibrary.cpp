#include "support/IcuLibrary.hpp"

#include "support/LoadedLibrary.hpp"

#include <stdexcept>

// ICU's functions carry its major version in their names (ucal_open is ucal_open_72).
#define VELTRANE_ICU_NAME_TEXT(function) #function
#define VELTRANE_ICU_NAME(function) VELTRANE_ICU_NAME_TEXT(function)

namespace veltrane {
namespace {

Expected<IcuLibrary> load() {
    // The i18n library brings the common one, whose functions dlsym finds through it.
    auto library = LoadedLibrary::open("libicui18n.so." U_ICU_VERSION_SHORT);
    if (!library) {
        return library.error();
    }
    IcuLibrary icu{};
    library->bind(icu.ucalOpen, VELTRANE_ICU_NAME(ucal_open));
    library->bind(icu.ucalClose, VELTRANE_ICU_NAME(ucal_close));
    library->bind(icu.ucalClear, VELTRANE_ICU_NAME(ucal_clear));
    library->bind(icu.ucalSetDateTime, VELTRANE_ICU_NAME(ucal_setDateTime));
    library->bind(icu.ucalSetMillis, VELTRANE_ICU_NAME(ucal_setMillis));
    library->bind(icu.ucalGetMillis, VELTRANE_ICU_NAME(ucal_getMillis));
    library->bind(icu.ucalGet, VELTRANE_ICU_NAME(ucal_get));
    library->bind(icu.ucalSet, VELTRANE_ICU_NAME(ucal_set));
    library->bind(icu.udatOpen, VELTRANE_ICU_NAME(udat_open));
    library->bind(icu.udatClose, VELTRANE_ICU_NAME(udat_close));
    library->bind(icu.udatSetLenient, VELTRANE_ICU_NAME(udat_setLenient));
    library->bind(icu.udatFormat, VELTRANE_ICU_NAME(udat_format));
    library->bind(icu.udatParse, VELTRANE_ICU_NAME(udat_parse));
    library->bind(icu.uplrulesOpen, VELTRANE_ICU_NAME(uplrules_open));
    library->bind(icu.uplrulesClose, VELTRANE_ICU_NAME(uplrules_close));
    library->bind(icu.uplrulesSelect, VELTRANE_ICU_NAME(uplrules_select));
    library->bind(icu.ulocForLanguageTag, VELTRANE_ICU_NAME(uloc_forLanguageTag));
    library->bind(icu.ulocGetLanguage, VELTRANE_ICU_NAME(uloc_getLanguage));
    library->bind(icu.uStrFromUTF8WithSub, VELTRANE_ICU_NAME(u_strFromUTF8WithSub));
    library->bind(icu.uStrToUTF8, VELTRANE_ICU_NAME(u_strToUTF8));
    library->bind(icu.uErrorName, VELTRANE_ICU_NAME(u_errorName));
    if (const auto bound = library->complete(); !bound) {
        return bound.error();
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

const IcuLibrary& icuLibrary() {
    // Never destroyed: threads that outlive main may still format a date while the process ends.
    static const auto* const library = new Expected<IcuLibrary>(load());
    if (!*library) {
        throw std::runtime_error("ICU cannot be used: " + library->error().message);
    }
    return **library;
}

} // namespace veltrane
