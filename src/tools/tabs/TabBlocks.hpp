#pragma once

#include "settings_window/model/Prompts.hpp"

#include <QMargins>
#include <QString>
#include <functional>
#include <initializer_list>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The building blocks that the four tool tabs share, made of the Settings window's own parts so
// that all eight tabs look alike.
namespace veltrane::tools::tabs {

enum class HeaderWeight { Semibold, Bold };
enum class Wrapping { SingleLine, Wrapping };

QLabel* header(const QString& text, HeaderWeight weight, Wrapping wrapping = Wrapping::SingleLine);
// A wrapping secondary text, at most 480 wide unless unlimited.
QLabel* description(const QString& text, bool limited = true);
// A push button whose object name is its action's, so that tests and assistive technology find
// it by what it does.
QPushButton* button(const QString& title, const char* action, std::function<void()> pressed);
// The same for an action that runs on after the press: the button stays disabled while it holds
// the token it was handed.
QPushButton* button(const QString& title, const char* action,
                    std::function<void(settings_window::InProgress)> pressed);
// A horizontal line; a width of 0 fills the stack.
QFrame* separator(int width = 0);
// Buttons side by side, 10 apart, as one element of a stack.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

void addCommandExampleLine(QVBoxLayout* stack, const QString& text);
void addCommandNote(QVBoxLayout* stack, const QString& text);
void addSectionSeparator(QVBoxLayout* stack);

// The scaffold of the Command Line, Extras and Help tabs: a vertical scroll area over the whole
// tab whose content, a stack with the given spacing and insets, starts at the top and fills the
// width. Returns the tab's root; the stack comes back in `stack`.
QWidget* scrollingTab(int spacing, QMargins insets, QVBoxLayout*& stack);

} // namespace veltrane::tools::tabs
