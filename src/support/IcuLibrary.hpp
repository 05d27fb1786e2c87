#pragma once

#include "support/Expected.hpp"

#include <string>
#include <string_view>
#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/upluralrules.h>
#include <unicode/ustring.h>

namespace veltrane {

// The functions of ICU's C interface that the date and plural rules use. ICU is loaded when the
// first of them runs, so that a command that needs none (the usage text, the runtime-state
// commands) starts without it.
struct IcuLibrary {
    decltype(&ucal_open) ucalOpen;
    decltype(&ucal_close) ucalClose;
    decltype(&ucal_clear) ucalClear;
    decltype(&ucal_setDateTime) ucalSetDateTime;
    decltype(&ucal_setMillis) ucalSetMillis;
    decltype(&ucal_getMillis) ucalGetMillis;
    decltype(&ucal_get) ucalGet;
    decltype(&ucal_set) ucalSet;
    decltype(&ucal_setGregorianChange) ucalSetGregorianChange;
    decltype(&udat_open) udatOpen;
    decltype(&udat_close) udatClose;
    decltype(&udat_setLenient) udatSetLenient;
    decltype(&udat_setCalendar) udatSetCalendar;
    decltype(&udat_format) udatFormat;
    decltype(&udat_parse) udatParse;
    decltype(&uplrules_open) uplrulesOpen;
    decltype(&uplrules_close) uplrulesClose;
    decltype(&uplrules_select) uplrulesSelect;
    decltype(&uloc_forLanguageTag) ulocForLanguageTag;
    decltype(&uloc_getLanguage) ulocGetLanguage;
    decltype(&u_strFromUTF8WithSub) uStrFromUTF8WithSub;
    decltype(&u_strToUTF8) uStrToUTF8;
    decltype(&u_errorName) uErrorName;

    // UTF-8 to ICU's UTF-16; an ill-formed sequence becomes U+FFFD.
    std::u16string utf16(std::string_view text) const;
    std::string utf8(std::u16string_view text) const;
};

// ICU, loaded on the first call, from any thread; the same answer for the life of the process.
// Without it no local or fixed-pattern date can be handled: the Error says why.
[[nodiscard]] const Expected<IcuLibrary>& icuLibrary();

} // namespace veltrane
