/*
 * Reduces a car's working hours and weekend flags to plain values, and classifies a start by its
 * local minute of the day and weekday.
 */
#include "model/working_time.h"

#include "model/car.h"

WorkingTime WorkingTime::Of(const CCar& car)
{
    WorkingTime w;
    w.from = car.m_workFrom.GetHour() * 60 + car.m_workFrom.GetMinute();
    w.to = car.m_workTo.GetHour() * 60 + car.m_workTo.GetMinute();
    w.saturday = car.m_saturday != 0;
    w.sunday = car.m_sunday != 0;
    return w;
}

StartTime WorkingTime::Classify(const CTime& start) const
{
    return Classify(start.GetHour() * 60 + start.GetMinute(), start.GetDayOfWeek());
}
