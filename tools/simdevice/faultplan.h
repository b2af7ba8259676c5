#pragma once

#include "simulatedfault.h"

#include <map>

// The faults armed so far: how many times each is still to strike, and its parameter.
class FaultPlan
{
public:
    // A count of 0 or less disarms the fault.
    void arm(SimulatedFault fault, int count, int parameter);
    // True, and one strike less to go, when the fault is armed.
    bool strike(SimulatedFault fault);
    int parameter(SimulatedFault fault) const;
    int remaining(SimulatedFault fault) const;
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        int remaining = 0;
        int parameter = 0;
    };
    std::map<SimulatedFault, Entry> m_entries;
};
