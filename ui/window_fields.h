#pragma once

#include "calc/fields.h"

namespace pelorin::ui {

class Form1;

// The window's text fields as the calculation sees them. Controls and
// fields share their names, so each field is found by its own.
class WindowFields final : public FieldAccess {
public:
    explicit WindowFields(Form1& window) : window_(window) {}

    std::string ReadInput(InputField field) override;
    void WriteResult(ResultField field, std::string_view text) override;

private:
    Form1& window_;
};

} // namespace pelorin::ui
