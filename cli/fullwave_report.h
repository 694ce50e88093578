#pragma once

#include "analysis/analysis.h"
#include "calc/design_values.h"
#include "design/layout.h"
#include "fullwave/tuning.h"

#include <optional>
#include <string>

namespace pelorin::cli {

// The array as it would be cut, for the engine: the cutting list's slots,
// every one `slotLengthMm` long, the walls `wallMm` thick, swept over +-5 %
// of the design frequency.
fullwave::Job JobFromLayout(const DesignValues& values, const design::Layout& layout,
                            double slotLengthMm, double wallMm, fullwave::Mesh mesh, int threads);

// Where the engine script and the results cache are on this machine.
fullwave::EngineSetup EngineHere();

// The full-wave figures as text, with the model they come from.
std::string VerificationText(const fullwave::Verification& verification,
                             const fullwave::EngineResult& result, double designMHz,
                             double slotLengthMm, double freeSpaceWavelengthMm);

// The model's figures beside the full-wave run's, where both were made.
std::string ComparisonText(const analysis::Analysis& prediction,
                           const fullwave::Verification& verification, double designMHz);

std::string TuningText(const fullwave::Tuning& tuning, double designMHz, bool nearTe20);

// A progress bar on standard error, drawn only on a terminal.
void ShowProgress(const std::string& what, const fullwave::Progress& progress);
void EndProgress();

} // namespace pelorin::cli
