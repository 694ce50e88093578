#pragma once

#include "calc/enum_table.h"
#include "calc/fields.h"
#include "calc/quantity.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

namespace pelorin {

// The inputs as numbers and every quantity a calculation got as far as
// computing, so that no front end parses an input or repeats a step.
class DesignValues {
public:
    void SetInput(InputField field, double value) { inputs_.at(Index(field)) = value; }
    void Set(Quantity quantity, double value) { quantities_.at(Index(quantity)) = value; }

    std::optional<double> Input(InputField field) const { return inputs_.at(Index(field)); }
    std::optional<double> Get(Quantity quantity) const { return quantities_.at(Index(quantity)); }

    // For a step whose order guarantees the value is there.
    template <class Key> double Known(Key key) const
    {
        const std::optional<double> value = Value(key);
        if (!value) {
            throw std::logic_error("used before it is known: " + std::string(Name(key)));
        }
        return *value;
    }

private:
    template <class Enum> static std::size_t Index(Enum value)
    {
        return static_cast<std::size_t>(value);
    }
    std::optional<double> Value(InputField field) const { return Input(field); }
    std::optional<double> Value(Quantity quantity) const { return Get(quantity); }

    std::array<std::optional<double>, kCountOf<InputField>> inputs_;
    std::array<std::optional<double>, kCountOf<Quantity>> quantities_;
};

} // namespace pelorin
