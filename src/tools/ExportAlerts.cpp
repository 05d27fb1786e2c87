#include "tools/ExportAlerts.hpp"

#include <string>

namespace veltrane::tools {

using settings_window::Alert;
using settings_window::AlertStyle;

Alert exportSuccessAlert(std::string_view path) {
    return {AlertStyle::Informational, "Export Successful", "File saved to:\n" + std::string(path)};
}

Alert exportFailureAlert(std::string_view message) {
    return {AlertStyle::Critical, "Export Failed", std::string(message)};
}

} // namespace veltrane::tools
