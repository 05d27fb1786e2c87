#pragma once

#include <QIcon>
#include <QString>

namespace veltrane::agent::ui {

// The icon of an image file, decoded whenever it is drawn and never held: for the application's
// icon, which windows carry but which an agent with no window open would otherwise keep decoded
// for its whole life (a megabyte at 512 pixels). Drawn as the file is, in every mode, the way
// window icons are shown; the format is the one its name ends in.
QIcon iconReadWhenDrawn(const QString& file);

} // namespace veltrane::agent::ui
