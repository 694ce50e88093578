#include "ui/button_keys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace pelorin::ui {
namespace {

class EnterPresses final : public QObject {
public:
    explicit EnterPresses(QAbstractButton& button) : QObject(&button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &button_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries the keypad modifier; Ctrl+Enter and the like
        // are left to whoever wants them.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        // A held key would press again at every repeat, and a failing
        // calculation would open its message once for each.
        if (!key->isAutoRepeat() && button_.isEnabled()) {
            button_.click();
        }
        return true;
    }

private:
    QAbstractButton& button_;
};

} // namespace

void PressOnEnter(QAbstractButton& button)
{
    button.installEventFilter(new EnterPresses(button));
}

} // namespace pelorin::ui
