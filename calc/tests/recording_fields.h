#pragma once

#include "calc/fields.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelorin::testing {

// A FieldAccess over plain strings that logs every read and write in order,
// so a test can check the whole conversation with the fields.
class RecordingFields : public FieldAccess {
public:
    RecordingFields(std::string slots, std::string wide, std::string narrow, std::string freq)
        : inputs_{{InputField::SlotsTextbox, std::move(slots)},
                  {InputField::WideTextbox, std::move(wide)},
                  {InputField::NarrowTextbox, std::move(narrow)},
                  {InputField::FreqTextbox, std::move(freq)}}
    {
    }

    std::string ReadInput(InputField field) override
    {
        log_.push_back("read " + std::string(Name(field)));
        return inputs_.at(field);
    }

    void WriteResult(ResultField field, std::string_view text) override
    {
        log_.push_back("write " + std::string(Name(field)) + " " + std::string(text));
        results_[field] = std::string(text);
    }

    // Gives every result field a text, as if an earlier click had filled them.
    void FillResults(const std::string& text)
    {
        for (int i = 0; i <= static_cast<int>(ResultField::EndPlateDistance); ++i) {
            results_[static_cast<ResultField>(i)] = text;
        }
    }

    const std::vector<std::string>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    std::string Result(ResultField field) const
    {
        const auto found = results_.find(field);
        return found == results_.end() ? std::string() : found->second;
    }

private:
    std::map<InputField, std::string> inputs_;
    std::map<ResultField, std::string> results_;
    std::vector<std::string> log_;
};

} // namespace pelorin::testing
