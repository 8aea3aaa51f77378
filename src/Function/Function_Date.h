#pragma once
// Date values and their calendar arithmetic.
//
// A date value is a real counting days since 30 December 1899 00:00:00 UTC
// (25569 is 1 January 1970). Every date made here comes from a whole number
// of seconds t since 1 January 1970 UTC as (t + 0.5) / 86400 + 25569; the
// half second makes the way back land on t again.
//
// The calendar works within a fixed range, the same on every system:
// breaking t down fails below -43,200 or above 32,535,291,599 seconds, and
// building t fails for years-since-1900 outside 69..1101 or when the built
// moment cannot be broken down again.
#include <cstdint>
#include <ctime>

#include "Platform/Platform_AreaState.h"

struct FunctionDate {
  // 1 (local time, the start value) or 0 (UTC): the zone the date built-ins
  // break dates down in and build them from; date_set_timezone sets it.
  bool timeZoneLocal = true;
  bool operator==(const FunctionDate&) const = default;
};
extern AreaState<FunctionDate, "Function"> Function_Date;
inline constexpr const bool& Date_TimeZoneLocal = Function_Date->timeZoneLocal;

constexpr double DATE_UNIX_EPOCH = 25569.0;
constexpr int64_t DATE_MIN_SECONDS = -43200;
constexpr int64_t DATE_MAX_SECONDS = 32535291599LL;

double Date_FromSeconds(int64_t t);
// (value - 25569) x 86400 rounded down; NaN and values beyond the 64-bit
// range give INT64_MIN, which no breakdown accepts.
int64_t Date_ToSeconds(double value);

// Breaks t down in local time or UTC; false outside the range.
bool Date_Breakdown(int64_t t, bool local, struct tm* out);
// Builds t from a broken-down time (normalising fields out of range, the
// daylight-saving flag decided by the library in local time); false when
// the range rule refuses it. tm is left untouched.
bool Date_Build(const struct tm* tm, bool local, int64_t* t);

bool Date_IsLeapYear(int64_t year);
// Days of month 1..12 of year (February by the leap rule); 0 outside.
int Date_DaysInMonth(int month, int64_t year);
// False for a negative year; true for month 1..12, day 1..the month's days
// and year 1970 or later.
bool Date_IsValidDate(int64_t day, int64_t month, int64_t year);
// Seconds from the start of the year to the given moment (month and day
// from 1); 0 for a negative year.
int32_t Date_SecondsOfYear(int64_t year, int month, int day, int hour, int minute, int second);

// The current moment broken down by the time-zone setting. The record is
// shared and valid until the next call.
const struct tm* Date_CurrentTm();

// The date built-ins and the current_* built-in variables.
void Function_Date_Register();
void Function_Date_RegisterVariables();
