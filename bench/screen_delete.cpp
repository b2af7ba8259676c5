// The ventilation screen's benchmark (bench_ventilationscreen.cpp): the delete of one row, against its floor.
//   delete          the confirmed delete of one checked row (deleteVentilation(), then uncheckAll())
//                   of a date that keeps other rows, with no filter entry chosen; floor: a bare
//                   DELETE of one row, then the refresh's floor
//   delete last     the same for the only row of its date: the Date list changes, so the Date
//                   entries must be replaced and the list rebuilt once more from the new rows;
//                   floor: the delete's, a combo box given the new entries and one more loop
//   delete f2       the two deletes with the filters of refresh f2: two rebuilds from the old rows
//   delete f2 last  first; floor: the delete's (or the last one's) plus one loop each

#include "screenbench.h"

namespace {

// The row deleted: the newest ventilation, the only one of its date, or the one after it, whose
// date keeps two more. It is stored again before the next run, and the list refreshed.
void deleteOneRow(benchmark::State &state, const std::string &name, bool twoFilters, bool lastOfDate)
{
    ScreenUnderTest &s = screenOf(state);
    const int offset = lastOfDate ? 0 : 1;
    const int record = s.count - 1 - offset;
    timeAction(
        state, name,
        [&](int run) {
            if (run > 0)
                s.storeRecord(record);
            s.chooseNothing();
            if (twoFilters)
                s.chooseUsualFilters();
            s.checkRowOfRecord(offset, record);
        },
        [&](int) { s.confirmDelete(); });
    s.storeRecord(record);
    s.chooseNothing();
}

void deleteOneRow(benchmark::State &state)
{
    deleteOneRow(state, "delete", false, false);
}

void deleteLastOfDate(benchmark::State &state)
{
    deleteOneRow(state, "delete last", false, true);
}

void deleteOneRowWithTwoFilters(benchmark::State &state)
{
    deleteOneRow(state, "delete f2", true, false);
}

void deleteLastOfDateWithTwoFilters(benchmark::State &state)
{
    deleteOneRow(state, "delete f2 last", true, true);
}

// `rebuilds` of the shown list besides the refresh: the first leaves out the other device's rows
// when `filtered`; with `lastOfDate` one more, and the Date entries replaced by the dates but the
// newest. The row deleted is the series' next ventilation, stored just before.
void deleteFloor(benchmark::State &state, const std::string &name, int rebuilds, bool filtered,
                 bool lastOfDate)
{
    ScreenUnderTest &s = screenOf(state);
    timeFloor(
        state, name,
        [&](int) {
            s.storeRecord(s.count);
            s.floorOfDateEntries(true);
        },
        [&](int) {
            for (int i = 0; i < rebuilds; ++i)
                s.floorOfRebuild(filtered && i == 0 ? s.firstDevice : QString());
            s.floorOfDelete();
            if (lastOfDate) {
                s.floorOfDateEntries(false);
                s.floorOfRebuild(QString());
            }
        });
}

void deleteFloor(benchmark::State &state)
{
    deleteFloor(state, "delete floor", 0, false, false);
}

void deleteLastOfDateFloor(benchmark::State &state)
{
    deleteFloor(state, "delete last floor", 0, false, true);
}

void deleteWithTwoFiltersFloor(benchmark::State &state)
{
    deleteFloor(state, "delete f2 floor", 2, true, false);
}

void deleteLastOfDateWithTwoFiltersFloor(benchmark::State &state)
{
    deleteFloor(state, "delete f2 last floor", 2, true, true);
}

} // namespace

const std::vector<ScreenBenchmark> deleteBenchmarks = {
    {"delete", deleteOneRow},
    {"delete floor", deleteFloor},
    {"delete last", deleteLastOfDate},
    {"delete last floor", deleteLastOfDateFloor},
    {"delete f2", deleteOneRowWithTwoFilters},
    {"delete f2 floor", deleteWithTwoFiltersFloor},
    {"delete f2 last", deleteLastOfDateWithTwoFilters},
    {"delete f2 last floor", deleteLastOfDateWithTwoFiltersFloor},
};
