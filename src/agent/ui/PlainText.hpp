#pragma once

#include <QLabel>
#include <QMessageBox>

namespace veltrane::agent::ui {

// Labels and message boxes show their text as it stands. Left to guess, Qt renders a text that
// looks like markup as rich text: a feed's version, a server's error or a file's name could draw
// fake links and styled warnings, or load an image from any path.

inline QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Once its texts are set: the box makes the informative text's label when that text is first set,
// and its own setTextFormat leaves that label guessing.
inline void showPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (auto* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
}

} // namespace veltrane::agent::ui
