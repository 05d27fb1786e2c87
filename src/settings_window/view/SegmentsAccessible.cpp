/*
 * Gives tab bars marked as segmented controls their own accessibility interfaces. The bar is
 * presented as a page tab list named by its accessible name, with one child per tab followed by
 * the bar's own child widgets. A factory installed once per process builds this interface, but
 * only for a QTabBar that carries the marker property. The first time a tab's child is asked for,
 * the bar's interface registers a SegmentInterface for it. That interface reads the tab's name,
 * screen rectangle and state from the bar, and makes the tab current when pressed. The registered
 * segment IDs are kept by index and deleted together with the bar's interface.
 */
#include "settings_window/view/SegmentsAccessible.hpp"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>
#include <map>
#include <mutex>

namespace veltrane::settings_window {
namespace {

// The dynamic property that marks a bar as a segmented control.
constexpr auto segmentedMark = "veltraneSegmentedControl";

// One segment: a tab of its bar, which pressing makes current.
class SegmentInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentInterface(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    const QTabBar* bar() const { return bar_; }
    int index() const { return index_; }

    // bar_ is a QPointer, so a destroyed bar, or a tab index beyond the bar's current count, makes
    // the segment invalid.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    // The segment has no QObject of its own; it is a part of the bar.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !isValid()) {
            return {};
        }
        const auto name = bar_->accessibleTabName(index_);
        // An accessible tab name set on the bar takes precedence; otherwise the tab's visible text
        // is used.
        return name.isEmpty() ? bar_->tabText(index_) : name;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const auto tab = bar_->tabRect(index_);
        // tabRect is in the bar's coordinates and is moved to screen coordinates. For example, a
        // tab at (40, 0) in a bar at screen position (300, 200) gives (340, 200).
        return {bar_->mapToGlobal(tab.topLeft()), tab.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool current = index_ == bar_->currentIndex();
        state.focusable = true;
        state.selectable = true;
        state.selected = current;
        // Only the current tab is selected, and it is focused only while the bar itself has the
        // focus.
        state.focused = current && bar_->hasFocus();
        // A disabled bar or a disabled tab disables the segment, as with the Major tab's Nudge
        // segments while Major Mode is off.
        state.disabled = !bar_->isEnabled() || !bar_->isTabEnabled(index_);
        state.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered; no other interface type is supported.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // A press on a disabled or invalid segment does nothing.
        if (action == pressAction() && !state().disabled && !state().invalid) {
            bar_->setCurrentIndex(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

// The bar: named by its accessible name, with one child for each segment, in their order, and
// then its own widgets (the scroll arrows), as Qt gives a tab bar's.
class SegmentedControlInterface final : public QAccessibleWidget {
public:
    explicit SegmentedControlInterface(QTabBar* bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~SegmentedControlInterface() override {
        // Every segment interface registered for this bar is released here, along with the bar's
        // interface.
        for (const auto& [index, id] : segments_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    // For example, three tabs and two scroll arrows give five children, and index 3 is the first
    // arrow.
    int childCount() const override { return bar()->count() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        if (index >= bar()->count()) {
            // Indices past the tabs are moved down by the tab count to reach the widget's own
            // children.
            return QAccessibleWidget::child(index - bar()->count());
        }
        // Each index is registered once and reused, so repeated queries return the same interface
        // and ID.
        auto made = segments_.find(index);
        if (made == segments_.end()) {
            const auto id =
                QAccessible::registerAccessibleInterface(new SegmentInterface(bar(), index));
            made = segments_.emplace(index, id).first;
        }
        return QAccessible::accessibleInterface(made->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (const auto* segment = dynamic_cast<const SegmentInterface*>(child)) {
            // A segment that belongs to another bar is not a child of this one.
            return segment->bar() == bar() ? segment->index() : -1;
        }
        const auto widget = QAccessibleWidget::indexOfChild(child);
        // This reverses the shift in child(): the widget's own child index is moved up past the
        // tabs.
        return widget < 0 ? -1 : bar()->count() + widget;
    }
    QAccessibleInterface* focusChild() const override {
        // There is a focus child only while the bar has the focus, and it is the current tab's
        // segment.
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    // Registered when first asked for, as Qt does for a tab bar's, and removed with the bar's.
    mutable std::map<int, QAccessible::Id> segments_;
};

QAccessibleInterface* segmentedControlInterface(const QString&, QObject* object) {
    auto* bar = qobject_cast<QTabBar*>(object);
    if (bar == nullptr || !bar->property(segmentedMark).toBool()) {
        // Returning null leaves every other object, including unmarked tab bars, to Qt's own
        // interfaces.
        return nullptr;
    }
    return new SegmentedControlInterface(bar);
}

} // namespace

void hearAsSegmentedControl(QTabBar* bar) {
    static std::once_flag installed;
    // call_once installs the factory only once, however many bars are marked.
    std::call_once(installed, [] { QAccessible::installFactory(segmentedControlInterface); });
    bar->setProperty(segmentedMark, true);
}

} // namespace veltrane::settings_window
