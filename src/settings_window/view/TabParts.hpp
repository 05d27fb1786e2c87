#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>
#include <string_view>

// The pieces every settings tab is made of, so that they all look alike.
namespace veltrane::settings_window::parts {

// Fonts are sized as the Mac sizes them: the system font is 13, small texts 11.
QFont systemFont(int size, QFont::Weight weight = QFont::Normal);

QLabel* label(const QString& text);
QLabel* header(const QString& text, QFont::Weight weight = QFont::Bold);
// A wrapping note in the secondary colour, at most `maximumWidth` wide.
QLabel* note(const QString& text, int maximumWidth, Qt::TextFormat format = Qt::PlainText);
QFrame* separator();

// Names a widget for the code and the tests; assistive technology hears its label instead.
void identify(QWidget* widget, std::string_view identifier);

// What assistive technology says for a row's label: its visible text without the colon.
QString spokenName(QString label);
// The label names the control it stands before, for the keyboard (its buddy) and for assistive
// technology.
void nameAfter(QLabel* label, QWidget* control);

// A text field neither editable nor selectable, as a field that only shows a value.
void showOnly(QLineEdit* field);

// A column of rows without margins, and the column of a whole tab, inset from its edges.
QVBoxLayout* column(QWidget* owner, int spacing);
QVBoxLayout* tabColumn(QWidget* owner);

// A tab that scrolls vertically and starts at the top.
QScrollArea* scrolling(QWidget* content);

} // namespace veltrane::settings_window::parts
