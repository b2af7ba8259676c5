// The ventilation screen's benchmark (bench_ventilationscreen.cpp): a filter chosen, against its floor.
//   filter          another device picked in the Device filter. It must write two log lines per
//                   row, empty the selection, fill the shown list with the rows that pass and send
//                   one length notice; floor: one plain loop writing the same lines and keeping
//                   the rows that pass, appended in one call, a selection reset and a notice

#include "screenbench.h"

namespace {

void filterChange(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeAction(
        state, "filter", [&](int run) { s.chooseEntry("comboBoxDeviceFilter", run % 2 == 0 ? 1 : 2); },
        [&](int run) { s.chooseEntry("comboBoxDeviceFilter", run % 2 == 0 ? 2 : 1); });
    s.clearFilters();
}

void filterFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeFloor(
        state, "filter floor", [&](int run) { s.floorOfFilter(run % 2 != 0); },
        [&](int run) { s.floorOfFilter(run % 2 == 0); });
}

} // namespace

const std::vector<ScreenBenchmark> filterBenchmarks = {
    {"filter", filterChange},
    {"filter floor", filterFloor},
};
