// The ventilation screen's benchmark (bench_ventilationscreen.cpp): another page shown, against its floor.
//   page            a click on the page button 2: the view must create one page of cards and
//                   repaint; floor: its own ListView moved to the same row

#include "screenbench.h"

namespace {

void pageChange(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeAction(
        state, "page",
        [&](int) {
            s.click(s.item("buttonBegining1"));
            s.waitUntilIdle();
        },
        [&](int) { s.click(s.item("button2")); });
}

void pageFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    s.showFloor(true);
    s.floorShowsEveryRow();
    timeAction(
        state, "page floor",
        [&](int) {
            s.floorShowsRow(0);
            s.waitUntilIdle();
        },
        [&](int) { s.floorShowsRow(8); });
    s.showFloor(false);
}

} // namespace

const std::vector<ScreenBenchmark> pageBenchmarks = {
    {"page", pageChange},
    {"page floor", pageFloor},
};
