#include "ui/result_colours.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>

namespace pelorin::ui {
namespace {

constexpr QPalette::ColorRole kReadableRoles[] = {QPalette::Text, QPalette::Base, QPalette::Window};

// The disabled roles set here outlive a palette change: Qt resolves only
// the roles a widget has not set. Setting them equal to the active ones
// again is a no-op once they match, which ends the chain of change events
// this setting starts.
void ApplyReadableColours(QLineEdit& field)
{
    QPalette palette = field.palette();
    bool changed = false;
    for (const auto role : kReadableRoles) {
        const QColor active = palette.color(QPalette::Active, role);
        if (palette.color(QPalette::Disabled, role) != active) {
            palette.setColor(QPalette::Disabled, role, active);
            changed = true;
        }
    }
    if (changed) {
        field.setPalette(palette);
    }
}

class ReadableColours final : public QObject {
public:
    explicit ReadableColours(QLineEdit& field) : QObject(&field), field_(field) {}

protected:
    // An application or parent palette change reaches the field as its own
    // PaletteChange once its palette has been resolved against the new one.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &field_ && event->type() == QEvent::PaletteChange) {
            ApplyReadableColours(field_);
        }
        return false;
    }

private:
    QLineEdit& field_;
};

} // namespace

void ShowDisabledAsNormal(QLineEdit& field)
{
    ApplyReadableColours(field);
    field.installEventFilter(new ReadableColours(field));
}

} // namespace pelorin::ui
