// The ventilation screen's benchmark (bench_ventilationscreen.cpp): every row checked at once,
// against its floor.
//   select all      a click on the header box with every row shown. It must check every row and
//                   pass every id to the controller, which writes a line for each and keeps it
//                   once; floor: a plain loop setting the role of every row and passing its id to
//                   a receiver that does the same

#include "screenbench.h"

namespace {

void selectAll(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeAction(
        state, "select all",
        [&](int run) {
            if (run > 0) {
                s.click(s.item("selectAllBox"));
                s.waitUntilIdle();
            }
        },
        [&](int) { s.click(s.item("selectAllBox")); });
    s.click(s.item("selectAllBox"));
    s.waitUntilIdle();
}

void selectAllFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    s.showFloor(true);
    s.floorShowsEveryRow();
    timeAction(
        state, "select all floor", [&](int) { s.floorDeselectsAll(); }, [&](int) { s.floorOfSelectAll(); });
    s.showFloor(false);
}

} // namespace

const std::vector<ScreenBenchmark> selectAllBenchmarks = {
    {"select all", selectAll},
    {"select all floor", selectAllFloor},
};
