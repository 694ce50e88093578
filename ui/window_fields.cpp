#include "ui/window_fields.h"

#include "ui/form1.h"
#include "ui/qt_text.h"

#include <QLineEdit>

namespace pelorin::ui {

std::string WindowFields::ReadInput(InputField field)
{
    return window_.Field(Name(field))->text().toStdString();
}

void WindowFields::WriteResult(ResultField field, std::string_view text)
{
    QLineEdit* edit = window_.Field(Name(field));
    edit->setText(ToQString(text));
    edit->setCursorPosition(0); // show a figure from its first digit
}

} // namespace pelorin::ui
