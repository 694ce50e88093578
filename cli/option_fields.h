#pragma once

#include "calc/fields.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pelorin::cli {

// The command line's input texts as the calculation's fields, keeping the
// result texts in the order they are written.
class OptionFields final : public FieldAccess {
public:
    // In the order of InputField: slots, wide, narrow, frequency.
    explicit OptionFields(std::array<std::string, 4> inputs) : inputs_(std::move(inputs)) {}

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
    std::array<std::string, 4> inputs_;
    std::vector<std::pair<ResultField, std::string>> written_;
};

} // namespace pelorin::cli
