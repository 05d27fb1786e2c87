// Compiled by the tests once as it is, where it names a row of the table and writes a row rightly,
// and once with each of the macros below defined, which must fail with its own diagnostic.
#include "settings_window/model/SettingsIdentifiers.hpp"

namespace setting = veltrane::settings_window::setting;
using setting::K;

#if defined(MISSPELT_HANDLE)
constexpr auto handle = setting::named<K::Checkbox>("major_enableMajorMod");
#elif defined(MISTYPED_HANDLE)
constexpr auto handle = setting::named<K::Stepper>("major_enableMajorMode");
#else
constexpr auto handle = setting::named<K::Checkbox>("major_enableMajorMode");
#endif
static_assert(&handle.row == &setting::major_enableMajorMode.row);

#if defined(CHECKBOX_ON_TEXT)
constexpr auto row = setting::InMain::row<K::Checkbox, &setting::Main::companyName>({});
#elif defined(MISSPELT_FIELD)
constexpr auto row = setting::InMain::row<K::TextField, &setting::Main::compnyName>({});
#elif defined(FIELD_OF_ANOTHER_DICTIONARY)
constexpr auto row = setting::InBranding::row<K::TextField, &setting::Main::companyName>({});
#else
constexpr auto row = setting::InMain::row<K::TextField, &setting::Main::companyName>({});
#endif
static_assert(row.identifier == "companyName" && row.keyPath == "Main_Settings.companyName");
