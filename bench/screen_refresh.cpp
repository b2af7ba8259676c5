// The ventilation screen's benchmark (bench_ventilationscreen.cpp): the refresh, against its floor.
//   refresh         updateVentilations() on a listed screen with no filter entry chosen. It must
//                   read every stored row, hand each row to QML in a signal of its own, tell the
//                   page bar the new count after each row (the bar asks for page 1 each time),
//                   put the rows into both models and show page 1 of them. Floor: the bare SELECT
//                   of the same rows, one signal per row into a QML handler that keeps the row and
//                   sends the length notice on, whose handler counts the pages and asks for page
//                   1, then both models filled in one call each under a ListView
//   refresh f2      the same with the Date filter at "All" and a device chosen: the reset of these
//                   two filters must rebuild the shown list twice from the old rows, each rebuild
//                   writing two log lines per row, emptying the selection and sending one length
//                   notice. Floor: the refresh's floor plus one plain loop per rebuild writing the
//                   same lines, one selection reset and one length notice

#include "screenbench.h"

namespace {

// Read before the floor has any row.
void refresh(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeAction(
        state, "refresh", [&](int) { s.chooseNothing(); }, [&](int) { s.refresh(); });
    residentAfterRefresh[keyOf(state, "refresh")] = residentKilobytes();
}

void refreshWithTwoFilters(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeAction(
        state, "refresh f2", [&](int) { s.chooseUsualFilters(); }, [&](int) { s.refresh(); });
}

void refreshFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeFloor(state, "refresh floor", nothing, [&](int) { s.floorOfRefresh(); });
    secondsPerRun[keyOf(state, "select")] = s.fastestSelect;
}

void refreshWithTwoFiltersFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeFloor(state, "refresh f2 floor", nothing, [&](int) {
        s.floorOfRebuild(s.firstDevice);
        s.floorOfRebuild(QString());
        s.floorOfRefresh();
    });
}

} // namespace

const std::vector<ScreenBenchmark> refreshBenchmarks = {
    {"refresh", refresh},
    {"refresh floor", refreshFloor},
    {"refresh f2", refreshWithTwoFilters},
    {"refresh f2 floor", refreshWithTwoFiltersFloor},
};
