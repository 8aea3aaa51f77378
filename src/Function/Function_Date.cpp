#include "Function/Function_Date.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Value/Value_Rules.h"

AreaState<FunctionDate, "Function"> Function_Date;

double Date_FromSeconds(int64_t t) { return (static_cast<double>(t) + 0.5) / 86400.0 + DATE_UNIX_EPOCH; }

// Rounded down, not toward zero: a date of the last half day of 1969 (made
// with the half second) must read back as its own second, not the next.
int64_t Date_ToSeconds(double value) { return Real_ToInt64(std::floor((value - DATE_UNIX_EPOCH) * 86400.0)); }

bool Date_Breakdown(int64_t t, bool local, struct tm* out) {
  if (t < DATE_MIN_SECONDS || t > DATE_MAX_SECONDS) return false;
  const time_t tt = static_cast<time_t>(t);
  return (local ? localtime_r(&tt, out) : gmtime_r(&tt, out)) != nullptr;
}

namespace {

constexpr int YEAR_MIN = 69;    // years since 1900
constexpr int YEAR_MAX = 1101;

bool YearInRange(int64_t year) { return year >= YEAR_MIN && year <= YEAR_MAX; }

}  // namespace

bool Date_Build(const struct tm* tm, bool local, int64_t* t) {
  struct tm work = *tm;
  if (!YearInRange(work.tm_year)) return false;
  if (work.tm_mon < 0 || work.tm_mon > 11) {
    // Carry the months into the year first, as the library would.
    int64_t years = work.tm_mon / 12;
    int64_t months = work.tm_mon % 12;
    if (months < 0) {
      months += 12;
      --years;
    }
    const int64_t year = work.tm_year + years;
    if (!YearInRange(year)) return false;
    work.tm_year = static_cast<int>(year);
    work.tm_mon = static_cast<int>(months);
  }
  // The library marks success by filling the weekday; -1 stays on failure
  // (a real result of -1 is the last second of 1969).
  work.tm_wday = -1;
  time_t built;
  if (local) {
    built = mktime(&work);
  } else {
    built = timegm(&work);
  }
  if (work.tm_wday == -1) return false;
  struct tm check;
  if (!Date_Breakdown(static_cast<int64_t>(built), local, &check)) return false;
  *t = static_cast<int64_t>(built);
  return true;
}

bool Date_IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

int Date_DaysInMonth(int month, int64_t year) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && Date_IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

bool Date_IsValidDate(int64_t day, int64_t month, int64_t year) {
  if (year < 1970 || month < 1 || month > 12) return false;
  return day >= 1 && day <= Date_DaysInMonth(static_cast<int>(month), year);
}

int32_t Date_SecondsOfYear(int64_t year, int month, int day, int hour, int minute, int second) {
  if (year < 0) return 0;
  int daysBefore = 0;
  for (int m = 1; m < month && m <= 12; ++m) daysBefore += Date_DaysInMonth(m, year);
  return (((day - 1 + daysBefore) * 24 + hour) * 60 + minute) * 60 + second;
}

const struct tm* Date_CurrentTm() {
  static struct tm record;
  const time_t now = time(nullptr);
  if (Date_TimeZoneLocal) {
    localtime_r(&now, &record);
  } else {
    gmtime_r(&now, &record);
  }
  return &record;
}
