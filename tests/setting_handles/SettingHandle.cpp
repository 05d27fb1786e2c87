// Compiled by the tests three times: as it is, it names a row of the table rightly; with
// MISSPELT or MISTYPED defined it must not compile.
#include "settings_window/model/SettingsIdentifiers.hpp"

namespace setting = veltrane::settings_window::setting;

#if defined(MISSPELT)
constexpr auto handle = setting::named<setting::K::Checkbox>("major_enableMajorMod");
#elif defined(MISTYPED)
constexpr auto handle = setting::named<setting::K::Stepper>("major_enableMajorMode");
#else
constexpr auto handle = setting::named<setting::K::Checkbox>("major_enableMajorMode");
#endif
static_assert(&handle.row == &setting::major_enableMajorMode.row);
