/*
 * Maps each fault to a strike counter and a parameter; unarmed faults read as 0 and never strike.
 */
#include "faultplan.h"

void FaultPlan::arm(SimulatedFault fault, int count, int parameter)
{
    if (count <= 0) {
        // Erasing, rather than storing a non-positive count, leaves a disarmed fault
        // indistinguishable from one never armed.
        m_entries.erase(fault);
        return;
    }
    m_entries[fault] = Entry{count, parameter};
}

bool FaultPlan::strike(SimulatedFault fault)
{
    const auto entry = m_entries.find(fault);
    // An exhausted entry stays in the map with 0 remaining until rearmed or cleared.
    if (entry == m_entries.end() || entry->second.remaining <= 0)
        return false;
    --entry->second.remaining;
    return true;
}

int FaultPlan::parameter(SimulatedFault fault) const
{
    const auto entry = m_entries.find(fault);
    return entry == m_entries.end() ? 0 : entry->second.parameter;
}

int FaultPlan::remaining(SimulatedFault fault) const
{
    const auto entry = m_entries.find(fault);
    return entry == m_entries.end() ? 0 : entry->second.remaining;
}
