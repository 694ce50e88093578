/*
 * Carries out a calculation by walking CalculationOrder and handing each step to the StepRunner
 * overload for its kind. A read parses a field into the values, a compute derives a quantity from
 * them, and a show formats a known quantity and writes it to its field. Steps share data only
 * through the DesignValues, so the order has to put each quantity before the steps that use it.
 */
#include "calc/run_calculate.h"

#include "calc/calculation_order.h"
#include "calc/parse_number.h"
#include "calc/result_text.h"

namespace pelorin {
namespace {

using Outcome = std::expected<void, CalculationError>;

// Runs one step against the fields, keeping what it learns in the values.
struct StepRunner {
    FieldAccess& fields;
    DesignValues& values;

    Outcome operator()(const ReadStep& step) const
    {
        const auto number = ParseNumber(fields.ReadInput(step.field));
        if (!number) {
            // ParseNumber reports only a kind, so the place of the failure is added here.
            return std::unexpected(CalculationError{number.error(), step.field});
        }
        values.SetInput(step.field, *number);
        return {};
    }

    Outcome operator()(const ComputeStep& step) const
    {
        const auto value = step.formula(values);
        if (!value) {
            return std::unexpected(value.error());
        }
        values.Set(step.quantity, *value);
        return {};
    }

    Outcome operator()(const ShowStep& step) const
    {
        const auto text = ResultText(step.field, values.Known(Describe(step.field).quantity));
        if (!text) {
            return std::unexpected(text.error());
        }
        fields.WriteResult(step.field, *text);
        return {};
    }
};

} // namespace

Outcome RunCalculate(FieldAccess& fields)
{
    DesignValues unused;
    return RunCalculate(fields, unused);
}

Outcome RunCalculate(FieldAccess& fields, DesignValues& values)
{
    const StepRunner runner{fields, values};
    for (const CalculationStep& step : CalculationOrder()) {
        if (const Outcome done = std::visit(runner, step); !done) {
            return done;
        }
    }
    return {};
}

} // namespace pelorin
