#include "tools/tabs/TabBlocks.hpp"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace veltrane::tools::tabs {
namespace {

constexpr int descriptionWidth = 480;

QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal) {
    auto font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// A wrapping label narrower than its stack: the stack asks for its height at the stack's width,
// which would give too few lines for the width the label really gets.
class NarrowLabel final : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override {
        return QLabel::heightForWidth(std::min(width, maximumWidth()));
    }
};

QLabel* secondaryText(const QString& text, int maximumWidth) {
    auto* label = new NarrowLabel(text);
    label->setWordWrap(true);
    label->setFont(systemFont(11));
    label->setForegroundRole(QPalette::PlaceholderText);
    if (maximumWidth > 0) {
        label->setMaximumWidth(maximumWidth);
    }
    return label;
}

} // namespace

QString TabTexts::operator()(LocalizedText text) const {
    return QString::fromStdString(localized(texts_, text));
}

QString TabTexts::operator()(LocalizedText format,
                             const std::vector<std::string>& arguments) const {
    return QString::fromStdString(localized(texts_, format, arguments));
}

QLabel* header(const QString& text, HeaderWeight weight, Wrapping wrapping) {
    auto* label = new QLabel(text);
    label->setFont(systemFont(13, weight == HeaderWeight::Bold ? QFont::Bold : QFont::DemiBold));
    label->setWordWrap(wrapping == Wrapping::Wrapping);
    return label;
}

QLabel* description(const QString& text, bool limited) {
    return secondaryText(text, limited ? descriptionWidth : 0);
}

QPushButton* button(const QString& title, const char* action, std::function<void()> pressed) {
    auto* made = new QPushButton(title);
    made->setObjectName(action);
    made->setAccessibleName(title);
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(made, &QPushButton::clicked, made,
                     [pressed = std::move(pressed)] { pressed(); });
    return made;
}

QFrame* separator(int width) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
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
    auto* line = new QLabel(text);
    auto font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(12);
    line->setFont(font);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(line);
}

void addCommandNote(QVBoxLayout* stack, const QString& text) {
    stack->addWidget(secondaryText(text, descriptionWidth));
}

void addSectionSeparator(QVBoxLayout* stack) {
    stack->addWidget(separator(520));
}

QWidget* scrollingTab(int spacing, QMargins insets, QVBoxLayout*& stack) {
    auto* root = new QWidget;
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* document = new QWidget;
    document->setAutoFillBackground(false);
    stack = new QVBoxLayout(document);
    stack->setSpacing(spacing);
    stack->setContentsMargins(insets);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(document);
    rootLayout->addWidget(scroll);
    return root;
}

} // namespace veltrane::tools::tabs
