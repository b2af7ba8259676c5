// The ventilation screen's benchmark (bench_ventilationscreen.cpp): a star clicked, against its floor.
//   favourite       a click on the star of the first row of the last page. It must set the flag
//                   in both models and store it; floor: a bare UPDATE of the flag, the role set in
//                   both models on a row in view
//   favourite f     the same with the second device chosen in the Device filter

#include "screenbench.h"

namespace {

void favouriteClick(benchmark::State &state, const std::string &name, bool deviceChosen)
{
    ScreenUnderTest &s = screenOf(state);
    if (deviceChosen)
        s.chooseEntry("comboBoxDeviceFilter", 2);
    s.click(s.item("buttonEnd"));
    s.waitUntilIdle();
    timeAction(state, name, nothing,
               [&](int) { s.click(ScreenUnderTest::childNamed(s.cardInView(0), "starImage")); });
    if (deviceChosen)
        s.clearFilters();
    s.click(s.item("buttonBegining1"));
    s.waitUntilIdle();
}

void favouriteClick(benchmark::State &state)
{
    favouriteClick(state, "favourite", false);
}

void favouriteClickWithDeviceChosen(benchmark::State &state)
{
    favouriteClick(state, "favourite f", true);
}

void favouriteFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeFloor(state, "favourite floor", nothing, [&](int run) { s.floorOfFavourite(run % 2 == 0); });
}

} // namespace

const std::vector<ScreenBenchmark> favouriteBenchmarks = {
    {"favourite", favouriteClick},
    {"favourite f", favouriteClickWithDeviceChosen},
    {"favourite floor", favouriteFloor},
};
