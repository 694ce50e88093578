#pragma once

#include "calc/enum_table.h"
#include "calc/fields.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace pelorin {

// The four texts a calculation reads, in the order of InputField.
using InputTexts = std::array<std::string, kCountOf<InputField>>;

// Input texts as the calculation's fields, keeping the result texts in the
// order they are written: the calculation without a window, for the command
// line, the tests and the benchmarks alike.
class TextFields final : public FieldAccess {
public:
    explicit TextFields(InputTexts inputs) : inputs_(std::move(inputs)) {}

    std::string ReadInput(InputField field) override
    {
        return inputs_.at(static_cast<std::size_t>(field));
    }

    void WriteResult(ResultField field, std::string_view text) override
    {
        written_.emplace_back(field, std::string(text));
    }

    const std::vector<std::pair<ResultField, std::string>>& Written() const { return written_; }

private:
    InputTexts inputs_;
    std::vector<std::pair<ResultField, std::string>> written_;
};

} // namespace pelorin
