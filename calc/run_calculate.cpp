#include "calc/run_calculate.h"

#include "calc/design.h"
#include "calc/parse_number.h"
#include "calc/result_text.h"

namespace pelorin {
namespace {

using Outcome = std::expected<void, CalculationError>;

template <class T> std::unexpected<CalculationError> Failure(const Expected<T>& failed)
{
    return std::unexpected(failed.error());
}

Expected<double> ReadNumber(FieldAccess& fields, InputField field)
{
    const auto number = ParseNumber(fields.ReadInput(field));
    if (!number) {
        return std::unexpected(CalculationError{number.error(), field});
    }
    return *number;
}

// Keeps a quantity once it is computed.
Expected<double> Kept(DesignValues& values, Quantity quantity, const Expected<double>& value)
{
    if (value) {
        values.Set(quantity, *value);
    }
    return value;
}

// Writes a computed quantity's text before anything else happens, so that a
// later failure leaves it on screen.
Expected<double> Shown(FieldAccess& fields, ResultField field, const Expected<double>& quantity)
{
    if (!quantity) {
        return quantity;
    }
    const auto text = ResultText(field, *quantity);
    if (!text) {
        return Failure(text);
    }
    fields.WriteResult(field, *text);
    return quantity;
}

// The offset that gives each slot its share 1/N of the guide's conductance.
Expected<double> SlotOffsetFor(DesignValues& values, double slotCount, double wideMm,
                               double narrowMm, double freeSpace, double guide)
{
    const auto conductance = Kept(values, Quantity::SlotConductance, SlotConductance(slotCount));
    if (!conductance) {
        return conductance;
    }
    const auto cosine = Kept(values, Quantity::CosineFactor, CosineFactor(freeSpace, guide));
    if (!cosine) {
        return cosine;
    }
    const auto factor = Kept(values, Quantity::ConductanceFactor,
                             ConductanceFactor(guide, freeSpace, wideMm, narrowMm, *cosine));
    if (!factor) {
        return factor;
    }
    const auto sineSquared =
        Kept(values, Quantity::SineSquared, SineSquared(*conductance, *factor));
    if (!sineSquared) {
        return sineSquared;
    }
    const auto angle = Kept(values, Quantity::OffsetAngle, OffsetAngle(*sineSquared));
    if (!angle) {
        return angle;
    }
    return Kept(values, Quantity::SlotOffset, SlotOffset(wideMm, *angle));
}

} // namespace

Outcome RunCalculate(FieldAccess& fields)
{
    DesignValues unused;
    return RunCalculate(fields, unused);
}

Outcome RunCalculate(FieldAccess& fields, DesignValues& values)
{
    const auto wide = ReadNumber(fields, InputField::WideTextbox);
    if (!wide) {
        return Failure(wide);
    }
    const auto wideMm = Kept(values, Quantity::WideMm, WideMm(*wide));
    if (!wideMm) {
        return Failure(wideMm);
    }

    const auto narrow = ReadNumber(fields, InputField::NarrowTextbox);
    if (!narrow) {
        return Failure(narrow);
    }
    const auto narrowMm = Kept(values, Quantity::NarrowMm, NarrowMm(*narrow));
    if (!narrowMm) {
        return Failure(narrowMm);
    }

    const auto cutoff = Shown(fields, ResultField::Text5,
                              Kept(values, Quantity::CutoffWavelength, CutoffWavelength(*wideMm)));
    if (!cutoff) {
        return Failure(cutoff);
    }
    if (const auto shown = Shown(fields, ResultField::Text6,
                                 Kept(values, Quantity::CutoffFrequency, CutoffFrequency(*cutoff)));
        !shown) {
        return Failure(shown);
    }

    const auto frequency = ReadNumber(fields, InputField::FreqTextbox);
    if (!frequency) {
        return Failure(frequency);
    }
    const auto freeSpace =
        Shown(fields, ResultField::Text7,
              Kept(values, Quantity::FreeSpaceWavelength, FreeSpaceWavelength(*frequency)));
    if (!freeSpace) {
        return Failure(freeSpace);
    }
    const auto guide =
        Shown(fields, ResultField::Text8,
              Kept(values, Quantity::GuideWavelength, GuideWavelength(*freeSpace, *cutoff)));
    if (!guide) {
        return Failure(guide);
    }

    const auto slots = ReadNumber(fields, InputField::SlotsTextbox);
    if (!slots) {
        return Failure(slots);
    }
    const auto offset =
        Shown(fields, ResultField::Text9,
              SlotOffsetFor(values, *slots, *wideMm, *narrowMm, *freeSpace, *guide));
    if (!offset) {
        return Failure(offset);
    }

    if (const auto shown = Shown(fields, ResultField::Text10,
                                 Kept(values, Quantity::SlotLength, SlotLength(*freeSpace)));
        !shown) {
        return Failure(shown);
    }
    const auto spacing = Shown(fields, ResultField::Text11,
                               Kept(values, Quantity::SlotSpacing, SlotSpacing(*guide)));
    if (!spacing) {
        return Failure(spacing);
    }
    if (const auto shown = Shown(fields, ResultField::Text12,
                                 Kept(values, Quantity::SlotWidth, SlotWidth(*guide)));
        !shown) {
        return Failure(shown);
    }
    if (const auto shown =
            Shown(fields, ResultField::Text13,
                  Kept(values, Quantity::EndPlateDistance, EndPlateDistance(*spacing)));
        !shown) {
        return Failure(shown);
    }
    return {};
}

} // namespace pelorin
