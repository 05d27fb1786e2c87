#include "settings_window/view/TabParts.hpp"

#include <QApplication>

namespace veltrane::settings_window::parts {

QFont systemFont(int size, QFont::Weight weight) {
    auto font = QApplication::font();
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

QLabel* label(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

QLabel* header(const QString& text, QFont::Weight weight) {
    auto* header = label(text);
    header->setFont(systemFont(13, weight));
    return header;
}

QLabel* note(const QString& text, int maximumWidth, Qt::TextFormat format) {
    auto* note = new QLabel(text);
    note->setTextFormat(format);
    note->setWordWrap(true);
    note->setFont(systemFont(11));
    // A scroll area sizes its content by the minimum size, which knows nothing of the height a
    // wrapped text needs at its width: the note would be cut.
    note->setMaximumWidth(maximumWidth);
    note->setMinimumHeight(note->heightForWidth(maximumWidth));
    auto palette = note->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    note->setPalette(palette);
    return note;
}

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void identify(QWidget* widget, std::string_view identifier) {
    widget->setObjectName(
        QString::fromUtf8(identifier.data(), static_cast<qsizetype>(identifier.size())));
}

QString spokenName(QString label) {
    if (label.endsWith(':')) {
        label.chop(1);
    }
    return label.trimmed();
}

void nameAfter(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    control->setAccessibleName(spokenName(label->text()));
}

void showOnly(QLineEdit* field) {
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* tabColumn(QWidget* owner) {
    auto* layout = column(owner, 10);
    layout->setContentsMargins(20, 15, 20, 15);
    return layout;
}

QScrollArea* scrolling(QWidget* content) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    area->setWidget(content);
    // The keyboard moves through the controls; the area follows the focus.
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

} // namespace veltrane::settings_window::parts
