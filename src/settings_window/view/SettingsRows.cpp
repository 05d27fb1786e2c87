/*
 * Builds settings rows into a vertical layout. For each row description it looks up the row's
 * model in the tab's control registry and adds the separator or title the row opens with. It then
 * builds the widgets for the control kind, bound to the shared model, so edits are written
 * straight into it. When the tab is not editable, controls are disabled or made display-only. Each
 * label is passed with its control to parts::nameAfter, and the control's resulting accessible
 * name fills in the names of the row's buttons. Path picker rows open a file panel; its result is
 * checked, then written through the registry again, looked up by identifier.
 */
#include "settings_window/view/SettingsRows.hpp"

#include "settings/Localization.hpp"
#include "settings_window/model/HostPaths.hpp"
#include "settings_window/model/Overloaded.hpp"
#include "settings_window/model/PathPickers.hpp"
#include "settings_window/view/BundleIdListWidget.hpp"
#include "settings_window/view/Dialogs.hpp"
#include "settings_window/view/OptionalPicker.hpp"
#include "settings_window/view/StepperWidget.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <limits>

namespace veltrane::settings_window {
namespace {

// A row that starts with its label, which names the control.
QHBoxLayout* labelled(QVBoxLayout* section, const QString& label, int spacing, QWidget* control) {
    // The label is added first, and the caller appends the control and any buttons to the returned
    // layout after it.
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    auto* text = parts::label(label);
    parts::nameAfter(text, control);
    layout->addWidget(text);
    section->addLayout(layout);
    return layout;
}

// The text view's own text: line and paragraph separators as line feeds, no-break spaces kept.
std::string rawText(const QPlainTextEdit* view) {
    // toRawText keeps the Unicode paragraph and line separators the document uses for line breaks.
    // Both become line feeds, so the model holds plain newlines.
    auto text = view->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return text.toStdString();
}

QString qt(std::string_view text) {
    // The length is passed along with the pointer, so the view does not need to end in a null
    // character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList nameFilters(const std::vector<std::string_view>& extensions) {
    // With no extensions, no filter is set and the panel shows every file.
    if (extensions.empty()) {
        return {};
    }
    QStringList patterns;
    for (const auto extension : extensions) {
        const auto name = qt(extension);
        patterns << "*." + name << "*." + name.toUpper();
    }
    // For example, {"png", "jpg"} gives "Images (*.png *.PNG *.jpg *.JPG)".
    return {"Images (" + patterns.join(' ') + ")"};
}

// Shows the path in the picker row on screen for the identifier, when there is one, and its
// clear button exactly when there is a path to clear.
void showPath(QWidget* window, std::string_view identifier, const std::string& path) {
    // The field and the clear button are looked up in the window by identifier each time, so
    // whatever row is on screen now is updated. Either one may be absent, and then it is skipped.
    if (auto* field = window->findChild<QLineEdit*>(qt(identifier))) {
        field->setText(QString::fromStdString(path));
    }
    if (auto* clear = window->findChild<QPushButton*>(qt(clearIdentifier(identifier)))) {
        clear->setHidden(path.empty());
        clear->setEnabled(!path.empty());
    }
}

// The panel of a picker row; the chosen path goes into the control registered under the
// identifier and the row showing it. The panel is no sheet: by the time it is confirmed, the tab
// it was opened from may have been left and rebuilt with a new control and row.
void choosePath(const TabContext& tab, const SettingsRow& entry) {
    const auto request = openPanelFor(entry);
    const auto user = tab.mac.users.processUser();
    // An application is chosen as a folder, so application requests open a folder panel; all other
    // requests open a file panel.
    const dialogs::PathPanel panel{
        .kind = request.choosesApplication ? dialogs::PathPanel::Kind::OpenFolder
                                           : dialogs::PathPanel::Kind::OpenFile,
        .message = tab.text(request.message),
        .prompt = tab.text(openPanelPrompt),
        .nameFilters = nameFilters(request.extensions),
        .startFolder =
            QString::fromStdString(tab.mac.paths.onHost(user ? user->home : "/").string()),
    };
    dialogs::choosePath(tab.window, panel, [&tab, &entry](const QString& path) {
        const auto chosen = macPathOfHostPath(tab.mac.paths, path.toStdString());
        // A host path with no matching Mac path is dropped without a message.
        if (!chosen) {
            return;
        }
        // pickPath returns one of three results: nothing, a path to store, or a warning to show.
        std::visit(Overloaded{
                       [](std::monostate) {},
                       [&](const std::string& value) {
                           // The model and the field are changed only if the registry still holds
                           // a text control for the identifier.
                           if (const auto model = tab.control<TextModel>(entry.identifier)) {
                               model->text = value;
                               showPath(tab.window, entry.identifier, value);
                           }
                       },
                       [&](const PickerWarning& warning) {
                           dialogs::showAlert(tab.window, AlertStyle::Warning,
                                              tab.text(warning.title),
                                              tab.text(warning.body, {warning.argument}));
                       },
                   },
                   pickPath(tab.mac, entry, *chosen));
    });
}

// What assistive technology says for a row's buttons, the row's name filled in.
constexpr LocalizedText increaseName{"settings.stepper.increase", "Increase %@"};
constexpr LocalizedText decreaseName{"settings.stepper.decrease", "Decrease %@"};
constexpr LocalizedText chooseName{"settings.pathPicker.chooseName", "Choose %@…"};
constexpr LocalizedText clearName{"settings.pathPicker.clearName", "Clear %@"};
constexpr LocalizedText addToListName{"settings.bundleList.addName", "Add to %@…"};
constexpr LocalizedText removeFromListName{"settings.bundleList.removeName", "Remove from %@"};

} // namespace

// Returns null before adding anything when the model is not registered, so a missing row leaves no
// stray separator or title behind.
template <class Model>
QWidget* SettingsRows::bound(const SettingsRow& row,
                             QWidget* (SettingsRows::*build)(const SettingsRow&,
                                                             std::shared_ptr<Model>)) {
    // The registry has said so; the window goes on without the row.
    auto model = tab_.control<Model>(row.identifier);
    if (!model) {
        return nullptr;
    }
    if (row.opening != RowOpening::Plain) {
        // A separator comes before the title when the row opens with a titled separator.
        section_->addWidget(parts::separator());
    }
    if (row.opening == RowOpening::TitledSeparator) {
        section_->addWidget(parts::header(tab_.text(row.title)));
    }
    // The matching builder is called through a member-function pointer with the model it needs, so
    // each builder receives a model of the right type.
    return (this->*build)(row, std::move(model));
}

void SettingsRows::addSection(SettingsTab tab, int section) {
    // A row whose control is not built is skipped, gets no note and is not recorded in built_.
    for (const auto* row : rowsOf(tab, section)) {
        auto* control = add(*row);
        if (!control) {
            continue;
        }
        QLabel* note = nullptr;
        // A note is added only when its English text is not empty, and it goes directly below the
        // control.
        if (!row->note.text.english.empty()) {
            note = parts::note(tab_.text(row->note.text), row->note.width);
            section_->addWidget(note);
        }
        // A row added again replaces its earlier record.
        built_.insert_or_assign(row, Built{control, note});
    }
}

QWidget* SettingsRows::add(const SettingsRow& row) {
    // Path and image pickers share a builder, which tells them apart by row.kind. Any kind not
    // listed returns null.
    switch (row.kind) {
    case ControlKind::Checkbox:
        return bound(row, &SettingsRows::checkbox);
    case ControlKind::Stepper:
        return bound(row, &SettingsRows::stepper);
    case ControlKind::TextField:
        return bound(row, &SettingsRows::textField);
    case ControlKind::TimePicker:
        return bound(row, &SettingsRows::timePicker);
    case ControlKind::DatePicker:
        return bound(row, &SettingsRows::datePicker);
    case ControlKind::TextView:
        return bound(row, &SettingsRows::textView);
    case ControlKind::PathPicker:
    case ControlKind::ImagePicker:
        return bound(row, &SettingsRows::pathPicker);
    case ControlKind::BundleList:
        return bound(row, &SettingsRows::bundleList);
    }
    return nullptr;
}

QWidget* SettingsRows::checkbox(const SettingsRow& row, std::shared_ptr<CheckboxModel> model) {
    auto* box = new QCheckBox(tab_.text(row.label));
    parts::identify(box, row.identifier);
    // The box shows the stored value even when the tab is not editable; it is then only disabled.
    box->setChecked(model->checked);
    box->setEnabled(tab_.editable());
    QObject::connect(box, &QCheckBox::toggled, box, [model](bool on) { model->checked = on; });
    section_->addWidget(box);
    return box;
}

QWidget* SettingsRows::textField(const SettingsRow& row, std::shared_ptr<TextModel> model) {
    auto* field = new QLineEdit;
    parts::identify(field, row.identifier);
    // The default limit would cut a longer loaded text on the next save.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setText(QString::fromStdString(model->text));
    // In this builder row.size is the field's width; textView uses it as a height.
    field->setFixedWidth(row.size);
    field->setPlaceholderText(qt(row.placeholder));
    if (!tab_.editable()) {
        parts::showOnly(field);
    }
    // textEdited fires only for user edits, not for setText, so loading the text does not write it
    // back.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [model](const QString& text) { model->text = text.toStdString(); });
    auto* layout = labelled(section_, tab_.text(row.label), 10, field);
    layout->addWidget(field);
    layout->addStretch();
    return field;
}

QWidget* SettingsRows::stepper(const SettingsRow& row, std::shared_ptr<StepperModel> model) {
    auto* display = new QLineEdit(QString::fromStdString(model->displayText()));
    parts::identify(display, displayIdentifier(row.identifier));
    // The display is fixed at 50 pixels wide and always display-only; values change through the
    // stepper, whose callback rewrites its text.
    display->setFixedWidth(50);
    display->setAlignment(Qt::AlignCenter);
    parts::showOnly(display);
    // The display is held through a QPointer, so the callback does nothing once the display is
    // destroyed.
    auto* stepper = new StepperWidget(model, [model, display = QPointer(display)] {
        if (display) {
            display->setText(QString::fromStdString(model->displayText()));
        }
    });
    parts::identify(stepper, row.identifier);
    stepper->setEnabled(tab_.editable());
    stepper->driveFrom(display);
    auto* layout = labelled(section_, tab_.text(row.label), 6, display);
    // This name is read after labelled has passed the display to parts::nameAfter, and it fills
    // the %@ in the button names. For example, a name X gives "Increase X".
    const auto name = display->accessibleName();
    stepper->upButton()->setAccessibleName(tab_.text(increaseName, {name.toStdString()}));
    stepper->downButton()->setAccessibleName(tab_.text(decreaseName, {name.toStdString()}));
    layout->addWidget(display);
    layout->addWidget(stepper);
    layout->addStretch();
    return stepper;
}

QWidget* SettingsRows::timePicker(const SettingsRow& row, std::shared_ptr<TimeOfDayModel> model) {
    auto* picker = new OptionalTimeEdit;
    parts::identify(picker, row.identifier);
    picker->setLocale(QLocale::c()); // the digits the daily-run rule reads
    // A 24-hour field with no step buttons; values are typed or stepped with the keys.
    picker->setDisplayFormat("HH:mm");
    picker->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // With no stored time, 00:00 is set as the start value. The user sees it on the first click,
    // and it then counts as chosen.
    const auto shown = model->shown().value_or(settings::DailyRunTime{0, 0});
    picker->setTime(QTime(shown.hour, shown.minute));
    if (!model->shown()) {
        // showNoValue is called only after setTime, because it needs the start value to be set
        // already.
        picker->showNoValue("hh:mm");
    }
    picker->setEnabled(tab_.editable());
    // timeChanged also fires when the empty picker first takes a value, so that start value
    // reaches the model too.
    QObject::connect(picker, &QTimeEdit::timeChanged, picker, [model](QTime time) {
        model->pick({time.hour(), time.minute()});
    });
    auto* layout = labelled(section_, tab_.text(row.label), 10, picker);
    layout->addWidget(picker);
    layout->addStretch();
    return picker;
}

QWidget* SettingsRows::datePicker(const SettingsRow& row,
                                  std::shared_ptr<CalendarDateModel> model) {
    auto* picker = new OptionalDateEdit;
    parts::identify(picker, row.identifier);
    picker->setLocale(QLocale::c());
    picker->setDisplayFormat("yyyy-MM-dd");
    // Qt's default range starts in 1752.
    picker->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    // Without a calendar no day can be shown or picked: the picker stays empty and disabled.
    const auto local = model->local();
    // The date is set only when the model has a local calendar day; otherwise the picker keeps its
    // default date.
    if (local) {
        picker->setDate(QDate(local->year, local->month, local->day));
    }
    // The picker stays empty when there is no stored value, or when there is no calendar to show
    // one in.
    if (!model->value() || !local) {
        picker->showNoValue("yyyy-mm-dd");
    }
    picker->setEnabled(tab_.editable() && local);
    // A first click or digit on the empty picker emits dateChanged with the shown date, so that
    // day is picked.
    QObject::connect(picker, &QDateEdit::dateChanged, picker, [model](QDate date) {
        model->pickDay(date.year(), date.month(), date.day());
    });
    auto* layout = labelled(section_, tab_.text(row.label), 10, picker);
    layout->addWidget(picker);
    layout->addStretch();
    return picker;
}

QWidget* SettingsRows::textView(const SettingsRow& row, std::shared_ptr<TextModel> model) {
    auto* view = new QPlainTextEdit;
    parts::identify(view, row.identifier);
    view->setPlainText(QString::fromStdString(model->text));
    // In this builder row.size is the view's height; the width follows the layout.
    view->setFixedHeight(row.size);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!tab_.editable()) {
        // A display-only view is also closed to selection and caret movement.
        view->setReadOnly(true);
        view->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    // The connection is made after setPlainText, so loading the text does not write it back to the
    // model.
    QObject::connect(view, &QPlainTextEdit::textChanged, view,
                     [model, view] { model->text = rawText(view); });
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* label = parts::label(tab_.text(row.label));
    parts::nameAfter(label, view);
    column->addWidget(label);
    column->addWidget(view);
    section_->addLayout(column);
    return view;
}

QWidget* SettingsRows::pathPicker(const SettingsRow& row, std::shared_ptr<TextModel> model) {
    const bool image = row.kind == ControlKind::ImagePicker;
    auto* field = new QLineEdit(QString::fromStdString(model->text));
    parts::identify(field, row.identifier);
    // The limit is lifted for the same reason as in the text field: a longer loaded path would
    // otherwise be cut on the next save.
    field->setMaxLength(std::numeric_limits<int>::max());
    // The field is read-only, so a path changes only through the choose and clear buttons.
    field->setReadOnly(true);
    field->setFixedWidth(260);
    field->setPlaceholderText(tab_.text(
        image ? LocalizedText{"settings.nudge.imagePathPicker.noImageSelected", "No image selected"}
              : LocalizedText{"settings.pathPicker.noFileSelected", "No file selected"}));
    auto* choose = new QPushButton(tab_.text({"settings.pathPicker.choose", "Choose…"}));
    parts::identify(choose, chooseIdentifier(row.identifier));
    choose->setEnabled(tab_.editable());
    auto* clear = new QPushButton("✕");
    parts::identify(clear, clearIdentifier(row.identifier));
    clear->setToolTip(tab_.text({"settings.pathPicker.clearTooltip", "Clear path"}));
    // The clear button is hidden and disabled while there is no path; showPath keeps it in step
    // later.
    clear->setEnabled(tab_.editable() && !model->text.empty());
    clear->setHidden(model->text.empty());
    QObject::connect(choose, &QPushButton::clicked, choose,
                     [&tab = tab_, &row] { choosePath(tab, row); });
    QObject::connect(clear, &QPushButton::clicked, clear,
                     [model, window = tab_.window, id = std::string(row.identifier)] {
                         model->text.clear();
                         showPath(window, id, "");
                     });
    auto* layout = labelled(section_, tab_.text(row.label), 8, field);
    // This name is read after labelled, and it fills the %@ in the names of the choose and clear
    // buttons.
    const std::string name = field->accessibleName().toStdString();
    choose->setAccessibleName(tab_.text(chooseName, {name}));
    clear->setAccessibleName(tab_.text(clearName, {name}));
    layout->addWidget(field);
    layout->addWidget(choose);
    layout->addWidget(clear);
    layout->addStretch();
    return field;
}

void SettingsRows::add(QWidget* widget) {
    // Appends a widget as it is, with no label, model or separator.
    section_->addWidget(widget);
}

QWidget* SettingsRows::bundleList(const SettingsRow& row, std::shared_ptr<BundleListModel> model) {
    // The widget receives the model and the tab's editability; it builds its own list and add and
    // remove buttons.
    auto* list = new BundleIdListWidget(std::move(model), tab_.editable());
    parts::identify(list, row.identifier);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* label = parts::label(tab_.text(row.label));
    parts::nameAfter(label, list->list());
    // The list's name is read after nameAfter and fills the %@ in the names of the add and remove
    // buttons.
    const std::string name = list->list()->accessibleName().toStdString();
    list->addButton()->setAccessibleName(tab_.text(addToListName, {name}));
    list->removeButton()->setAccessibleName(tab_.text(removeFromListName, {name}));
    column->addWidget(label);
    column->addWidget(list);
    section_->addLayout(column);
    return list;
}

} // namespace veltrane::settings_window
