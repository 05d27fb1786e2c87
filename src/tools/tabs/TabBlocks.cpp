#include "tools/tabs/TabBlocks.hpp"

#include "settings_window/view/ButtonInProgress.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace veltrane::tools::tabs {
namespace {

namespace parts = settings_window::parts;

constexpr int descriptionWidth = 480;

} // namespace

QLabel* header(const QString& text, HeaderWeight weight, Wrapping wrapping) {
    auto* label = parts::header(text, weight == HeaderWeight::Bold ? QFont::Bold : QFont::DemiBold);
    if (wrapping == Wrapping::Wrapping) {
        // In this order: a new size policy would drop the height-for-width that wrapping sets.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        label->setWordWrap(true);
    }
    return label;
}

QLabel* description(const QString& text, bool limited) {
    return parts::note(text, limited ? descriptionWidth : QWIDGETSIZE_MAX);
}

QPushButton* button(const QString& title, const char* action, std::function<void()> pressed) {
    auto* made = new QPushButton(title);
    made->setObjectName(action);
    made->setAccessibleName(title);
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (pressed) {
        QObject::connect(made, &QPushButton::clicked, made,
                         [pressed = std::move(pressed)] { pressed(); });
    }
    return made;
}

QPushButton* button(const QString& title, const char* action,
                    std::function<void(settings_window::InProgress)> pressed) {
    auto* made = button(title, action, std::function<void()>());
    settings_window::followInProgress(made);
    QObject::connect(made, &QPushButton::clicked, made, [made, pressed = std::move(pressed)] {
        pressed(settings_window::disableWhileInProgress(made));
    });
    return made;
}

QFrame* separator(int width) {
    auto* line = parts::separator();
    if (width > 0) {
        line->setFixedWidth(width);
    }
    return line;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (auto* each : buttons) {
        row->addWidget(each);
    }
    row->addStretch();
    return row;
}

void addCommandExampleLine(QVBoxLayout* stack, const QString& text) {
    auto* line = parts::label(text);
    auto font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    line->setFont(font);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(line);
}

void addCommandNote(QVBoxLayout* stack, const QString& text) {
    stack->addWidget(description(text));
}

void addSectionSeparator(QVBoxLayout* stack) {
    stack->addWidget(separator(520));
}

QWidget* scrollingTab(int spacing, QMargins insets, QVBoxLayout*& stack) {
    auto* root = new QWidget;
    parts::column(root, 0);
    auto* document = new QWidget;
    stack = parts::column(document, spacing);
    stack->setContentsMargins(insets);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    root->layout()->addWidget(parts::scrolling(document));
    return root;
}

} // namespace veltrane::tools::tabs
