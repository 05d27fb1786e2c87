// Reading the default settings file: our strict parse and decode against libplist's bare parse.
#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <plist/plist.h>
#include <string>

namespace {

const std::string& defaultSettingsFile() {
    static const std::string bytes = veltrane::plist::writeXml(veltrane::settings::encodeSettings(
        veltrane::settings::defaultSettings(veltrane::plist::Date{0})));
    return bytes;
}

void decode(benchmark::State& state) {
    const auto& bytes = defaultSettingsFile();
    for (auto _ : state) {
        auto root = veltrane::plist::parse(bytes);
        if (!root) {
            state.SkipWithError(root.error().message.c_str());
            break;
        }
        auto settings = veltrane::settings::decodeSettings(*root);
        if (!settings) {
            state.SkipWithError(settings.error().message.c_str());
            break;
        }
        benchmark::DoNotOptimize(settings);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void libplistParse(benchmark::State& state) {
    const auto& bytes = defaultSettingsFile();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
        if (root == nullptr) {
            state.SkipWithError("libplist refused the default settings");
            break;
        }
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(decode)->Name("decode");
BENCHMARK(libplistParse)->Name("libplist_parse");
