#pragma once

#include "runner/collection_runner.h"

#include <ostream>

namespace vantiro {

// The run as a person reads it: a line per request (method, name, status, time, tests passed of all) with its
// failed assertions and script errors under it, then a summary. Colours and the line of the request in flight
// are for a terminal only.
class RunConsoleReporter final : public RunObserver {
public:
    struct Style {
        bool color = false;
        // Shows the request in flight on a line that its result then replaces.
        bool progress = false;
    };

    RunConsoleReporter(std::ostream& out, Style style);

    void start(const RunPlan& plan, int iterations);
    void iterationStarted(int index, int count) override;
    void requestStarted(const RunItem& item, int iteration) override;
    void requestFinished(const RequestResult& result) override;
    void finish(const RunSummary& summary);

private:
    [[nodiscard]] std::string paint(std::string_view text, std::string_view code) const;

    std::ostream& m_out;
    Style m_style;
    bool m_progressShown = false;
};

} // namespace vantiro
