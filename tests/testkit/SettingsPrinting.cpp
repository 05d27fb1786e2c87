/*
 * Gives GoogleTest a printer for the settings tree and each of its dictionaries. Each printer
 * encodes the value as its property-list dictionary and writes that as XML. The overloads live in
 * the settings namespace so that GoogleTest finds them by argument-dependent lookup.
 */
#include "testkit/SettingsPrinting.hpp"

#include "plist/Codec.hpp"
#include "settings/AppSettings.hpp"
#include "settings/SettingsCoding.hpp"

#include <ostream>

namespace veltrane::settings {
namespace {

// The leading line feed starts the XML on its own line in a failure message. encodeDictionary is
// picked by overload for each settings type passed in.
template <class Dictionary> void printAsPlist(const Dictionary& dictionary, std::ostream* out) {
    *out << "\n" << plist::writeXml(encodeDictionary(dictionary));
}

} // namespace

// One overload for each type that tests compare, each of them forwarding to the template.
void PrintTo(const AppSettings& settings, std::ostream* out) {
    printAsPlist(settings, out);
}
void PrintTo(const MainSettings& main, std::ostream* out) {
    printAsPlist(main, out);
}
void PrintTo(const BrandingSettings& branding, std::ostream* out) {
    printAsPlist(branding, out);
}
void PrintTo(const NudgeSettings& nudge, std::ostream* out) {
    printAsPlist(nudge, out);
}
void PrintTo(const NudgeOptionalFeatures& features, std::ostream* out) {
    printAsPlist(features, out);
}
void PrintTo(const NudgeOSVersionRequirements& requirements, std::ostream* out) {
    printAsPlist(requirements, out);
}
void PrintTo(const NudgeUpdateElements& elements, std::ostream* out) {
    printAsPlist(elements, out);
}
void PrintTo(const NudgeUserExperience& experience, std::ostream* out) {
    printAsPlist(experience, out);
}
void PrintTo(const NudgeUserInterface& interface, std::ostream* out) {
    printAsPlist(interface, out);
}
void PrintTo(const MajorSettings& major, std::ostream* out) {
    printAsPlist(major, out);
}

} // namespace veltrane::settings
