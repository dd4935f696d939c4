/*
 * Gives Qt's accessibility layer an interface object for each kind of drawn control. Qt calls the
 * installed factory with a widget, the factory picks a wrapper by the widget's dynamic type, and
 * the wrapper reads and drives the widget through its public members. The wrappers hold no values
 * of their own, so a screen reader gets the state at the moment it asks.
 */
#include "player/main/window/accessible_controls.h"

#include "player/main/window/level_indicator.h"
#include "player/main/window/progress_bar.h"
#include "player/main/window/push_control.h"

#include <QAccessibleWidget>

namespace tunavo {

namespace {

class AccessiblePush final : public QAccessibleWidget {
  public:
    explicit AccessiblePush(PushControl* control)
        : QAccessibleWidget(control,
                            control->decorative() ? QAccessible::Graphic : QAccessible::Button) {}

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action goes first in the list, ahead of those Qt offers for the widget;
        // decorative controls do not get it.
        if (!control()->decorative())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        // The decorative test is repeated here because an action can be requested by name without
        // consulting actionNames.
        if (name == pressAction() && !control()->decorative())
            control()->press();
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    // The cast holds because the constructor accepts nothing but a PushControl.
    PushControl* control() const { return static_cast<PushControl*>(widget()); }
};

// A value interface over numbers the widget gives.
class AccessibleValue : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    using QAccessibleWidget::QAccessibleWidget;

    void* interface_cast(QAccessible::InterfaceType type) override {
        // With two base classes the value interface sits at its own address, so the cast must be
        // made here before the pointer becomes void*. Other types go to the base class.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant minimumValue() const override { return 0.0; }
};

class AccessibleSlider final : public AccessibleValue {
  public:
    explicit AccessibleSlider(ProgressBar* bar) : AccessibleValue(bar, QAccessible::Slider) {}

    QVariant currentValue() const override {
        // Milliseconds become seconds, so 90500 reads as 90.5. A bar whose callback is not set
        // reads as 0.
        return bar()->positionMs ? bar()->positionMs() / 1000.0 : 0.0;
    }
    void setCurrentValue(const QVariant& value) override {
        if (bar()->seekMs)
            bar()->seekMs(static_cast<int64_t>(value.toDouble() * 1000));
    }
    QVariant maximumValue() const override {
        return bar()->lengthMs ? bar()->lengthMs() / 1000.0 : 0.0;
    }
    QVariant minimumStepSize() const override { return bar()->stepMs / 1000.0; }

  private:
    ProgressBar* bar() const { return static_cast<ProgressBar*>(widget()); }
};

class AccessibleLevel final : public AccessibleValue {
  public:
    explicit AccessibleLevel(LevelIndicator* level)
        : AccessibleValue(level, QAccessible::ProgressBar) {}

    // Converted to double to match the 0.0 that minimumValue returns.
    QVariant currentValue() const override { return double(level()->level()); }
    void setCurrentValue(const QVariant&) override {} // read only: the volume buttons set it
    QVariant maximumValue() const override { return double(level()->maximum()); }
    QVariant minimumStepSize() const override { return 1.0; }

  private:
    LevelIndicator* level() const { return static_cast<LevelIndicator*>(widget()); }
};

// Our controls declare no meta-object of their own, so Qt asks about them as
// plain widgets; the type tells them apart.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    // A null result tells Qt that this factory has no interface for the object, leaving it to look
    // elsewhere.
    if (className != QLatin1String("QWidget"))
        return nullptr;
    // Qt takes ownership of the interface returned here, so nothing in this code deletes it.
    if (auto* push = dynamic_cast<PushControl*>(object))
        return new AccessiblePush(push);
    if (auto* bar = dynamic_cast<ProgressBar*>(object))
        return new AccessibleSlider(bar);
    if (auto* level = dynamic_cast<LevelIndicator*>(object))
        return new AccessibleLevel(level);
    return nullptr;
}

} // namespace

void installAccessibleControls() {
    QAccessible::installFactory(interfaceFor); // Qt keeps a factory once
}

} // namespace tunavo
