// The date built-ins and the current_* built-in variables.
#include <clocale>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Function/Function_Date.h"
#include "Variable/Variable_Names.h"

namespace {

// Gives scripts their date functions and the current_* variables. Reading a calendar field goes
// from DateArg through BreakArg to a broken-down time; making a date goes from MakeTm through
// BuildOrFail to Date_Build. Both follow the shared zone setting that date_set_timezone changes,
// so a date made and read under one setting gives its fields back. Increments use UTC in both
// directions, while spans and comparisons work on the day numbers without any breakdown.
constexpr const char* kInvalidConversion = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";

// A date argument. Numbers of any kind are read as numbers; anything else
// reads as 0 (day 0 lies outside the calendar, so it breaks down to
// nothing) rather than reinterpreting its payload bits.
double DateArg(const ScriptValue* args, int argc, int n) {
  // A missing argument reads as day 0, which is 2,209,161,600 seconds before 1970 and far below
  // the calendar's lower limit of -43,200, so breaking it down fails.
  if (n >= argc) return 0.0;
  switch (args[n].Kind()) {
    case VALUE_REAL:
      return args[n].real;
    case VALUE_INT32:
      return args[n].v32;
    case VALUE_INT64:
      return static_cast<double>(args[n].v64);
    default:
      return 0.0;
  }
}

// Integer arguments, rounded or truncated, read with the usual reader.
int64_t Rounded(const ScriptValue* args, int argc, int n) { return n < argc ? Arg_GetIntRounded(args, n) : 0; }
// Which of the two readers a function uses is visible to scripts: 2.7 becomes 3 with Rounded and 2
// with Truncated. A missing argument gives 0 in both.
int64_t Truncated(const ScriptValue* args, int argc, int n) { return n < argc ? Arg_GetInt(args, n) : 0; }

// A broken-down field; sums beyond the int range are pinned to its ends,
// which the range rule then refuses.
int Field(int64_t v) {
  if (v < INT_MIN) return INT_MIN;
  if (v > INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}

// Takes the year as an offset from 1900 and the month from 0, so callers subtract 1900 and 1
// first. Fields need not be in range, because Date_Build normalises them.
struct tm MakeTm(int64_t yearsSince1900, int64_t month0, int64_t day, int64_t hour, int64_t minute,
                 int64_t second) {
  struct tm tm;
  // Clears the fields not set below, including extra ones some platforms add, so the library is
  // never handed indeterminate data.
  std::memset(&tm, 0, sizeof tm);
  tm.tm_year = Field(yearsSince1900);
  tm.tm_mon = Field(month0);
  tm.tm_mday = Field(day);
  tm.tm_hour = Field(hour);
  tm.tm_min = Field(minute);
  tm.tm_sec = Field(second);
  // Asks the library to work out daylight saving for that date. The 0 left by the memset would
  // declare standard time and shift local summer dates by an hour.
  tm.tm_isdst = -1;
  return tm;
}

// Builds by the zone setting; a refused date is the fatal conversion error
// (the result is the date of -1 for the runs where that error returns).
void BuildOrFail(ScriptValue* result, const struct tm& tm) {
  int64_t t;
  // t is written only on success, so the failure branch has to return before t is used. Its
  // fallback, the date of -1, is about 25568.999994, just under 1 January 1970.
  if (!Date_Build(&tm, Date_TimeZoneLocal, &t)) {
    Runtime_Error("%s", kInvalidConversion);
    Value_SetReal(result, Date_FromSeconds(-1));
    return;
  }
  Value_SetReal(result, Date_FromSeconds(t));
}

bool BreakArg(const ScriptValue* args, int argc, int n, struct tm* out) {
  // out may be read only when this returns true. A NaN or huge date becomes INT64_MIN in
  // Date_ToSeconds and is refused by the range check.
  return Date_Breakdown(Date_ToSeconds(DateArg(args, argc, n)), Date_TimeZoneLocal, out);
}

// ---- now and making dates ----------------------------------------------------

BUILTIN(F_DateCurrentDatetime) {
  // The clock already counts UTC seconds, so the zone setting plays no part. date_current_date and
  // date_current_time are bound to this function too and return the same full moment, not just a
  // day or a time.
  Value_SetReal(result, Date_FromSeconds(static_cast<int64_t>(time(nullptr))));
}

BUILTIN(F_DateCreateDatetime) {
  int64_t year = Rounded(args, argc, 0) - 1900;
  // Years before 1900 become offset 0, which Date_Build refuses because it accepts offsets from 69
  // upward.
  if (year < 0) year = 0;
  // Only the year is rounded; the other fields are truncated. A month of 2.6 means February here
  // but March in date_create_date, which rounds all three of its arguments.
  BuildOrFail(result, MakeTm(year, Truncated(args, argc, 1) - 1, Truncated(args, argc, 2), Truncated(args, argc, 3),
                             Truncated(args, argc, 4), Truncated(args, argc, 5)));
}

BUILTIN(F_DateCreateDate) {
  // Days past the end of a month roll over: 31 February 2023 becomes 3 March 2023, and month 13
  // becomes January of the next year. Use date_valid_date to refuse such input.
  BuildOrFail(result,
              MakeTm(Rounded(args, argc, 0) - 1900, Rounded(args, argc, 1) - 1, Rounded(args, argc, 2), 0, 0, 0));
}

// A time of day alone is that time on 1 January 1970 (the first day every
// reader of dates can break down), built by the zone setting, so the hour,
// minute and second getters give the time back.
BUILTIN(F_DateCreateTime) {
  BuildOrFail(result, MakeTm(70, 0, 1, Rounded(args, argc, 0), Rounded(args, argc, 1), Rounded(args, argc, 2)));
}

// ---- validity -------------------------------------------------------------------

// Exactly count real arguments that are whole numbers, truncated into out.
bool WholeReals(int argc, const ScriptValue* args, int count, int64_t* out) {
  if (argc != count) return false;
  for (int i = 0; i < count; ++i) {
    // Stricter than DateArg: a value held as an int32 or int64 fails here even if it is a whole
    // number.
    if (args[i].Kind() != VALUE_REAL) return false;
    const int32_t v = Real_ToInt32(args[i].real);
    // 2.5 truncates to 2 and no longer matches, so it is refused. NaN equals nothing, and a value
    // outside the int32 range cannot match any int32, so both fail here as well.
    if (static_cast<double>(v) != args[i].real) return false;
    out[i] = v;
  }
  return true;
}

bool ValidTime(int64_t h, int64_t mi, int64_t s) {
  // The unsigned casts turn negative values into huge ones, so one comparison checks both ends: -1
  // fails the same way as 24 does for the hour. A leap second, 60, is refused.
  return static_cast<uint64_t>(h) <= 23 && static_cast<uint64_t>(mi) <= 59 && static_cast<uint64_t>(s) <= 59;
}

BUILTIN(F_DateValidDatetime) {
  int64_t v[6];
  // Scripts pass year, month, day while Date_IsValidDate takes day, month, year, hence the
  // reversed indexes. WholeReals must stay first, since v is filled completely only when it
  // succeeds.
  const bool ok = WholeReals(argc, args, 6, v) && Date_IsValidDate(v[2], v[1], v[0]) && ValidTime(v[3], v[4], v[5]);
  Value_SetReal(result, ok ? 1.0 : 0.0);
}

BUILTIN(F_DateValidDate) {
  int64_t v[3];
  const bool ok = WholeReals(argc, args, 3, v) && Date_IsValidDate(v[2], v[1], v[0]);
  Value_SetReal(result, ok ? 1.0 : 0.0);
}

BUILTIN(F_DateValidTime) {
  int64_t v[3];
  const bool ok = WholeReals(argc, args, 3, v) && ValidTime(v[0], v[1], v[2]);
  Value_SetReal(result, ok ? 1.0 : 0.0);
}

// ---- increments (always in UTC) ---------------------------------------------------

enum class IncField { Year, Month, Week, Day, Hour, Minute, Second };

// Moves one field of the broken-down date and lets Date_Build normalise the rest. 31 January plus
// one month asks for 31 February and so lands on 3 March, or 2 March in a leap year. Working in
// UTC keeps a day at 86,400 seconds, free of daylight-saving jumps.
void Increment(ScriptValue* result, int argc, const ScriptValue* args, IncField field) {
  // A date that cannot be broken down returns this plain -1, which differs from the fallback for a
  // refused build further down.
  Value_SetReal(result, -1.0);
  struct tm tm;
  if (!Date_Breakdown(Date_ToSeconds(DateArg(args, argc, 0)), false, &tm)) return;
  // Only days are truncated: 1.7 adds one day, but two of any other unit.
  const int64_t amount = field == IncField::Day ? Truncated(args, argc, 1) : Rounded(args, argc, 1);
  switch (field) {
    case IncField::Year: tm.tm_year = Field(tm.tm_year + amount); break;
    case IncField::Month: tm.tm_mon = Field(tm.tm_mon + amount); break;
    case IncField::Week: tm.tm_mday = Field(tm.tm_mday + 7 * amount); break;
    case IncField::Day: tm.tm_mday = Field(tm.tm_mday + amount); break;
    case IncField::Hour: tm.tm_hour = Field(tm.tm_hour + amount); break;
    case IncField::Minute: tm.tm_min = Field(tm.tm_min + amount); break;
    case IncField::Second: tm.tm_sec = Field(tm.tm_sec + amount); break;
  }
  int64_t t;
  // Unlike BuildOrFail, a result outside the calendar raises no error; the script gets the date of
  // second -1, about 25568.999994.
  if (!Date_Build(&tm, false, &t)) t = -1;
  Value_SetReal(result, Date_FromSeconds(t));
}

BUILTIN(F_DateIncYear) { Increment(result, argc, args, IncField::Year); }
BUILTIN(F_DateIncMonth) { Increment(result, argc, args, IncField::Month); }
BUILTIN(F_DateIncWeek) { Increment(result, argc, args, IncField::Week); }
BUILTIN(F_DateIncDay) { Increment(result, argc, args, IncField::Day); }
BUILTIN(F_DateIncHour) { Increment(result, argc, args, IncField::Hour); }
BUILTIN(F_DateIncMinute) { Increment(result, argc, args, IncField::Minute); }
BUILTIN(F_DateIncSecond) { Increment(result, argc, args, IncField::Second); }

// ---- field getters ------------------------------------------------------------------

enum class GetField { Year, Month, Week, Day, Hour, Minute, Second, Weekday };

void GetDateField(ScriptValue* result, int argc, const ScriptValue* args, GetField field) {
  // Stands when the date is outside the calendar. The fields read below are not negative, so -1
  // cannot be mistaken for one.
  Value_SetReal(result, -1.0);
  struct tm tm;
  if (!BreakArg(args, argc, 0, &tm)) return;
  int64_t v = 0;
  switch (field) {
    case GetField::Year: v = static_cast<int64_t>(tm.tm_year) + 1900; break;
    case GetField::Month: v = tm.tm_mon + 1; break;
    // tm_yday counts from 0, so 1 to 7 January are week 0 whatever their weekday, and 31 December
    // gives 364 / 7 = 52.
    case GetField::Week: v = tm.tm_yday / 7; break;
    case GetField::Day: v = tm.tm_mday; break;
    case GetField::Hour: v = tm.tm_hour; break;
    case GetField::Minute: v = tm.tm_min; break;
    case GetField::Second: v = tm.tm_sec; break;
    // Counts from Sunday as 0 to Saturday as 6.
    case GetField::Weekday: v = tm.tm_wday; break;
  }
  Value_SetReal(result, static_cast<double>(v));
}

BUILTIN(F_DateGetYear) { GetDateField(result, argc, args, GetField::Year); }
BUILTIN(F_DateGetMonth) { GetDateField(result, argc, args, GetField::Month); }
BUILTIN(F_DateGetWeek) { GetDateField(result, argc, args, GetField::Week); }
BUILTIN(F_DateGetDay) { GetDateField(result, argc, args, GetField::Day); }
BUILTIN(F_DateGetHour) { GetDateField(result, argc, args, GetField::Hour); }
BUILTIN(F_DateGetMinute) { GetDateField(result, argc, args, GetField::Minute); }
BUILTIN(F_DateGetSecond) { GetDateField(result, argc, args, GetField::Second); }
BUILTIN(F_DateGetWeekday) { GetDateField(result, argc, args, GetField::Weekday); }

// ---- of-year getters ----------------------------------------------------------------

enum class OfYear { Day, Hour, Minute, Second };

// The leap rule needs the calendar year, not the years since 1900 (2000 is
// a leap year, 100 would not be).
void GetOfYear(ScriptValue* result, int argc, const ScriptValue* args, OfYear what) {
  // Zero is returned for a date outside the calendar, but it is also a valid hour, minute or
  // second of the year; only for the day, which starts at 1, does it stand out.
  Value_SetReal(result, 0.0);
  struct tm tm;
  if (!BreakArg(args, argc, 0, &tm)) return;
  const int64_t year = static_cast<int64_t>(tm.tm_year) + 1900;
  int32_t v;
  if (what == OfYear::Day) {
    // The extra day makes the count start at 1: 1 January at midnight gives 86400 / 86400 = 1, and
    // 1 February gives 32. The time of day is lost in the integer division.
    v = Date_SecondsOfYear(year, tm.tm_mon + 1, tm.tm_mday + 1, tm.tm_hour, tm.tm_min, tm.tm_sec) / 86400;
  } else {
    v = Date_SecondsOfYear(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    // Hours and minutes count completed units from 0, so 1 January 13:45 is hour 13 and minute
    // 825.
    if (what == OfYear::Hour) v /= 3600;
    if (what == OfYear::Minute) v /= 60;
  }
  Value_SetReal(result, v);
}

BUILTIN(F_DateGetDayOfYear) { GetOfYear(result, argc, args, OfYear::Day); }
BUILTIN(F_DateGetHourOfYear) { GetOfYear(result, argc, args, OfYear::Hour); }
BUILTIN(F_DateGetMinuteOfYear) { GetOfYear(result, argc, args, OfYear::Minute); }
BUILTIN(F_DateGetSecondOfYear) { GetOfYear(result, argc, args, OfYear::Second); }

// ---- spans and comparisons ----------------------------------------------------------

void Span(ScriptValue* result, int argc, const ScriptValue* args, double factor) {
  // The order of the two dates does not matter and the result keeps its fraction: dates 1.5 days
  // apart give 36 hours. With no breakdown involved, dates outside the calendar work too.
  Value_SetReal(result, std::fabs(DateArg(args, argc, 0) - DateArg(args, argc, 1)) * factor);
}

// Years and months are averages, not calendar steps: 365.25 days make 1.0 here, and 30.4375 days
// make 1.0 month in the next function.
BUILTIN(F_DateYearSpan) { Span(result, argc, args, 0.0027378507871321013); }
BUILTIN(F_DateMonthSpan) { Span(result, argc, args, 0.03285420944558522); }
BUILTIN(F_DateWeekSpan) { Span(result, argc, args, 1.0 / 7.0); }
BUILTIN(F_DateHourSpan) { Span(result, argc, args, 24.0); }
BUILTIN(F_DateMinuteSpan) { Span(result, argc, args, 1440.0); }
BUILTIN(F_DateSecondSpan) { Span(result, argc, args, 86400.0); }
BUILTIN(F_DateDaySpan) {
  // Reads with Arg_GetReal and without DateArg's argc test, so both arguments must be present. Its
  // row in the table below carries its own count mode.
  Value_SetReal(result, std::fabs(Arg_GetReal(args, 0) - Arg_GetReal(args, 1)));
}

double Compare(double a, double b) {
  // Only exact equality gives 0, so two dates one second apart differ. If either side is NaN, both
  // tests fail and the result is -1.
  if (a == b) return 0.0;
  return a > b ? 1.0 : -1.0;
}

BUILTIN(F_DateCompareDatetime) { Value_SetReal(result, Compare(DateArg(args, argc, 0), DateArg(args, argc, 1))); }
BUILTIN(F_DateCompareDate) {
  // Compares whole day numbers, so 25569.1 and 25569.9 are equal. The day changes at midnight UTC,
  // whatever the zone setting.
  Value_SetReal(result, Compare(Real_ToInt32(DateArg(args, argc, 0)), Real_ToInt32(DateArg(args, argc, 1))));
}
BUILTIN(F_DateCompareTime) {
  double whole;
  // Keeps only the part after the decimal point, the time of day in UTC; the day number goes to
  // whole and is ignored.
  const double a = std::modf(DateArg(args, argc, 0), &whole);
  const double b = std::modf(DateArg(args, argc, 1), &whole);
  Value_SetReal(result, Compare(a, b));
}

BUILTIN(F_DateDateOf) { Value_SetReal(result, Real_ToInt32(DateArg(args, argc, 0))); }
BUILTIN(F_DateTimeOf) {
  double whole;
  // The bare fraction lies around day 0, outside the calendar, so it suits spans and comparisons;
  // the field getters need a date such as date_create_time makes.
  Value_SetReal(result, std::modf(DateArg(args, argc, 0), &whole));
}

// ---- texts ------------------------------------------------------------------------------

// strftime into a text that grows until the result fits.
std::string FormatTm(const char* format, const struct tm& tm) {
  std::string out(256, '\0');
  for (;;) {
    const size_t n = std::strftime(out.data(), out.size(), format, &tm);
    // strftime returns 0 both when the buffer is too small and when the text is really empty. The
    // size limit ends the loop in the second case, after doubling from 256 to 65536, and yields an
    // empty string.
    if (n > 0 || out.size() >= 65536) {
      out.resize(n);
      return out;
    }
    out.resize(out.size() * 2);
  }
}

void DateText(ScriptValue* result, int argc, const ScriptValue* args, const char* format) {
  struct tm tm;
  if (!BreakArg(args, argc, 0, &tm)) {
    Value_SetString(result, "invalid time");
    return;
  }
  // The empty name selects the locale of the user's environment, which decides how %c, %x and %X
  // look. The locale is process-wide, so it goes back to "C" straight after formatting; otherwise
  // number formatting and parsing elsewhere could use another decimal separator.
  std::setlocale(LC_ALL, "");
  const std::string text = FormatTm(format, tm);
  std::setlocale(LC_ALL, "C");
  Value_SetString(result, text.c_str());
}

BUILTIN(F_DateDatetimeString) { DateText(result, argc, args, "%c"); }
BUILTIN(F_DateDateString) { DateText(result, argc, args, "%x"); }
BUILTIN(F_DateTimeString) { DateText(result, argc, args, "%X"); }

// ---- year and month facts -------------------------------------------------------------

BUILTIN(F_DateDaysInMonth) {
  Value_SetReal(result, 0.0);
  struct tm tm;
  if (!BreakArg(args, argc, 0, &tm)) return;
  // tm_mon counts from 0 and tm_year from 1900, while Date_DaysInMonth expects month 1 to 12 and
  // the full year for its leap rule.
  Value_SetReal(result, Date_DaysInMonth(tm.tm_mon + 1, static_cast<int64_t>(tm.tm_year) + 1900));
}

BUILTIN(F_DateDaysInYear) {
  // The default also covers a date that cannot be broken down, so the answer is 365 or 366 and
  // never an error value.
  Value_SetReal(result, 365.0);
  struct tm tm;
  if (BreakArg(args, argc, 0, &tm) && Date_IsLeapYear(static_cast<int64_t>(tm.tm_year) + 1900)) {
    Value_SetReal(result, 366.0);
  }
}

BUILTIN(F_DateLeapYear) {
  Value_SetReal(result, 0.0);
  struct tm tm;
  // The order of the test matters: tm is filled only when BreakArg succeeds.
  if (BreakArg(args, argc, 0, &tm) && Date_IsLeapYear(static_cast<int64_t>(tm.tm_year) + 1900)) {
    Value_SetReal(result, 1.0);
  }
}

BUILTIN(F_DateIsToday) {
  Value_SetReal(result, 0.0);
  struct tm date;
  if (!BreakArg(args, argc, 0, &date)) return;
  // Copied because Date_CurrentTm returns a shared record that its next call overwrites. It uses
  // the same zone setting as BreakArg, so both sides agree on where a day begins.
  const struct tm now = *Date_CurrentTm();
  if (date.tm_year == now.tm_year && date.tm_mon == now.tm_mon && date.tm_yday == now.tm_yday) {
    Value_SetReal(result, 1.0);
  }
}

// ---- zone -----------------------------------------------------------------------------------

BUILTIN(F_DateSetTimezone) {
  // A missing argument counts as 0 and selects local time.
  const int32_t zone = argc > 0 ? Arg_GetIntRounded(args, 0) : 0;
  // Any zone other than 0 means UTC, so date_set_timezone(5) acts like 1 and date_get_timezone
  // then returns 1. Date_TimeZoneLocal is a read-only view of this field, so functions that use it
  // follow the change at once.
  VX_OWN(Function_Date).timeZoneLocal = zone == 0;
  Value_SetReal(result, 0.0);
}

BUILTIN(F_DateGetTimezone) {
  Value_SetReal(result, Date_TimeZoneLocal ? 0.0 : 1.0);
}

// ---- current_* variables ---------------------------------------------------------------------

enum class Now { Year, Month, Day, Weekday, Hour, Minute, Second };

// The field is a template argument, so each variable gets its own plain function to put in the
// table, with no extra parameter. Each read asks the clock again, so two variables read one after
// the other can belong to different seconds.
template <Now field>
bool GetNow(CObjInstance*, int32_t, ScriptValue* out) {
  const struct tm* tm = Date_CurrentTm();
  int64_t v = 0;
  switch (field) {
    case Now::Year: v = static_cast<int64_t>(tm->tm_year) + 1900; break;
    case Now::Month: v = tm->tm_mon + 1; break;
    case Now::Day: v = tm->tm_mday; break;
    case Now::Weekday: v = tm->tm_wday; break;
    case Now::Hour: v = tm->tm_hour; break;
    case Now::Minute: v = tm->tm_min; break;
    case Now::Second: v = tm->tm_sec; break;
  }
  Value_SetReal(out, static_cast<double>(v));
  return true;
}

}  // namespace

void Function_Date_Register() {
  // Rows hold the script name, the function and its argument count. The three date_current_* names
  // share one function on purpose of the table, so a change to it affects them all.
  static const BuiltinEntry entries[] = {
      {"date_current_datetime", F_DateCurrentDatetime, 0},
      {"date_current_date", F_DateCurrentDatetime, 0},
      {"date_current_time", F_DateCurrentDatetime, 0},
      {"date_create_datetime", F_DateCreateDatetime, 6},
      {"date_create_date", F_DateCreateDate, 3},
      {"date_create_time", F_DateCreateTime, 3},
      {"date_valid_datetime", F_DateValidDatetime, 6},
      {"date_valid_date", F_DateValidDate, 3},
      {"date_valid_time", F_DateValidTime, 3},
      {"date_inc_year", F_DateIncYear, 2},
      {"date_inc_month", F_DateIncMonth, 2},
      {"date_inc_week", F_DateIncWeek, 2},
      {"date_inc_day", F_DateIncDay, 2},
      {"date_inc_hour", F_DateIncHour, 2},
      {"date_inc_minute", F_DateIncMinute, 2},
      {"date_inc_second", F_DateIncSecond, 2},
      {"date_get_year", F_DateGetYear, 1},
      {"date_get_month", F_DateGetMonth, 1},
      {"date_get_week", F_DateGetWeek, 1},
      {"date_get_day", F_DateGetDay, 1},
      {"date_get_hour", F_DateGetHour, 1},
      {"date_get_minute", F_DateGetMinute, 1},
      {"date_get_second", F_DateGetSecond, 1},
      {"date_get_weekday", F_DateGetWeekday, 1},
      {"date_get_day_of_year", F_DateGetDayOfYear, 1},
      {"date_get_hour_of_year", F_DateGetHourOfYear, 1},
      {"date_get_minute_of_year", F_DateGetMinuteOfYear, 1},
      {"date_get_second_of_year", F_DateGetSecondOfYear, 1},
      {"date_year_span", F_DateYearSpan, 2},
      {"date_month_span", F_DateMonthSpan, 2},
      {"date_week_span", F_DateWeekSpan, 2},
      BuiltinCountBy({"date_day_span", F_DateDaySpan, 2}, BUILTIN_COUNT_CALL),
      {"date_hour_span", F_DateHourSpan, 2},
      {"date_minute_span", F_DateMinuteSpan, 2},
      {"date_second_span", F_DateSecondSpan, 2},
      {"date_compare_datetime", F_DateCompareDatetime, 2},
      {"date_compare_date", F_DateCompareDate, 2},
      {"date_compare_time", F_DateCompareTime, 2},
      {"date_date_of", F_DateDateOf, 1},
      {"date_time_of", F_DateTimeOf, 1},
      {"date_datetime_string", F_DateDatetimeString, 1},
      {"date_date_string", F_DateDateString, 1},
      {"date_time_string", F_DateTimeString, 1},
      {"date_days_in_month", F_DateDaysInMonth, 1},
      {"date_days_in_year", F_DateDaysInYear, 1},
      {"date_leap_year", F_DateLeapYear, 1},
      {"date_is_today", F_DateIsToday, 1},
      {"date_set_timezone", F_DateSetTimezone, 1},
      {"date_get_timezone", F_DateGetTimezone, 0},
  };
  Code_Function_AddAll(entries);
}

void Function_Date_RegisterVariables() {
  // A new variable needs a Now value, a case in GetNow and a row here; without the case it would
  // read as 0.
  static constexpr BuiltinVariableEntry rows[] = {
      {"current_year", GetNow<Now::Year>},
      {"current_month", GetNow<Now::Month>},
      {"current_day", GetNow<Now::Day>},
      {"current_weekday", GetNow<Now::Weekday>},
      {"current_hour", GetNow<Now::Hour>},
      {"current_minute", GetNow<Now::Minute>},
      {"current_second", GetNow<Now::Second>},
  };
  Variable_BuiltIn_AddAll(rows);
}
