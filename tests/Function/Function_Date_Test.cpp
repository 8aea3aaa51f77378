/*
 * Checks the date built-ins by calling them by name and comparing their results with moments
 * worked out separately through timegm. Utc gives the seconds since 1970 and DateOf turns them
 * into a script date, so these expected values do not depend on the code under test. The fixture
 * starts each test in UTC with the C locale; tests of local time change both the process zone and
 * the script zone. Messages gather in log, so a test that provokes one clears it before it expects
 * silence again.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Function/Function_Date.h"
#include "Function/Function_Misc.h"
#include "Function/Function_TestSupport.h"
#include "Variable/Variable_Names.h"

namespace {

// Seconds of a UTC calendar moment, independent of the code under test.
int64_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  // The zeroed struct leaves tm_isdst at 0, and timegm takes no notice of the process zone, so
  // results stay the same after UseZone.
  struct tm tm = {};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<int64_t>(timegm(&tm));
}
// Day 25569 is 1 January 1970. The half second puts the value in the middle of its second, clear
// of rounding at either end: second 0 becomes about 25569.0000058.
double DateOf(int64_t t) { return (static_cast<double>(t) + 0.5) / 86400.0 + 25569.0; }

// Central European time with its summer time, written as a rule so no zone
// database is needed.
constexpr const char* kCET = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace

class DateBuiltins : public BuiltinTest {
 protected:
  // The process zone is set afresh for each test, so one that leaves kCET behind does not affect
  // the next. The family must be registered before date_set_timezone can be called by name.
  void SetUp() override {
    BuiltinTest::SetUp();
    UseZone("UTC0");
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "C");
    Function_Misc_Register();
    Real("date_set_timezone", {1});  // UTC
  }
  void TearDown() override {
    Function_Reset();
    BuiltinTest::TearDown();
  }
  static void UseZone(const char* tz) {
    // localtime_r and its like need not look at TZ again by themselves, so tzset has to follow
    // each change.
    setenv("TZ", tz, 1);
    tzset();
  }
  // Goes through the built-in, so the fields are read in the script zone in force: noon on 1 July
  // 2000 is 12:00 UTC in zone 1 but 10:00 UTC in zone 0 under kCET.
  double Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return Real("date_create_datetime", {double(y), double(mo), double(d), double(h), double(mi), double(s)});
  }
  std::string Text(const char* name, double date) {
    const ScriptValue& r = Call(name, {Value_MakeReal(date)});
    EXPECT_EQ(r.Kind(), VALUE_STRING);
    return r.str ? r.str : "";
  }
};

TEST_F(DateBuiltins, ConversionsRoundTripThroughTheHalfSecond) {
  EXPECT_EQ(Date_FromSeconds(0), DateOf(0));
  // Second -1 is stored half a second before day 25569, so a conversion back that cut toward zero
  // would return 0 instead of -1.
  for (int64_t t : {int64_t{0}, int64_t{-1}, int64_t{-43200}, int64_t{946684800}, DATE_MAX_SECONDS}) {
    EXPECT_EQ(Date_ToSeconds(Date_FromSeconds(t)), t) << t;
  }
  // Near 1 January 1970 a value still reads as its own moment.
  EXPECT_EQ(Date_ToSeconds(25569.00005), 4);
  EXPECT_EQ(Date_ToSeconds(std::nan("")), INT64_MIN);
}

TEST_F(DateBuiltins, CalendarLimits) {
  struct tm tm;
  // Both limits are inclusive: the limit itself breaks down and the second beyond it fails.
  EXPECT_TRUE(Date_Breakdown(DATE_MIN_SECONDS, false, &tm));
  EXPECT_FALSE(Date_Breakdown(DATE_MIN_SECONDS - 1, false, &tm));
  EXPECT_TRUE(Date_Breakdown(DATE_MAX_SECONDS, false, &tm));
  EXPECT_FALSE(Date_Breakdown(DATE_MAX_SECONDS + 1, false, &tm));

  // The last moment that breaks down can be built; one second later cannot.
  EXPECT_EQ(Real("date_get_year", {Date(3001, 1, 1, 20, 59, 59)}), 3001);
  EXPECT_TRUE(log.empty()) << log;
  // The result is dropped because the message is what counts; the log was empty just before, so it
  // comes from this call.
  Date(3001, 1, 1, 21, 0, 0);
  EXPECT_TRUE(LogHas(log, "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"));
  ClearErrors();
  // Month 13 of year 3001 carries into 3002, past the last year.
  Real("date_create_date", {3001, 13, 1});
  EXPECT_TRUE(LogHas(log, "invalid date conversion"));
  ClearErrors();
  // The last second of 1969 is a date like any other, not a failure.
  const double lastOf1969 = Date(1969, 12, 31, 23, 59, 59);
  EXPECT_TRUE(log.empty()) << log;
  // -1 is also what timegm returns on failure, so the empty log is what tells this valid date from
  // a failed one.
  EXPECT_EQ(lastOf1969, DateOf(-1));
  EXPECT_EQ(Real("date_get_second", {lastOf1969}), 59);
}

TEST_F(DateBuiltins, CreateAndReadInUtc) {
  const double y2k = Date(2000, 1, 1);
  // 946684800 / 86400 is 10957 whole days, and 10957 + 25569 makes day 36526, plus the half
  // second.
  EXPECT_EQ(y2k, (946684800 + 0.5) / 86400 + 25569);
  EXPECT_EQ(Real("date_get_year", {y2k}), 2000);
  EXPECT_EQ(Real("date_get_second", {y2k}), 0);
  EXPECT_EQ(Real("date_get_weekday", {y2k}), 6);  // a Saturday

  // The day is truncated to 30 and normalised into March.
  const double march = Real("date_create_datetime", {2000, 2, 30.9, 0, 0, 0});
  // February 2000 has 29 days, so day 30 is 1 March; rounding 30.9 to 31 would have given 2 March.
  EXPECT_EQ(Real("date_get_month", {march}), 3);
  EXPECT_EQ(Real("date_get_day", {march}), 1);
  // create_date rounds.
  EXPECT_EQ(Real("date_create_date", {2000, 1.5, 1}), DateOf(Utc(2000, 2, 1)));

  EXPECT_TRUE(log.empty()) << log;
  // A refused year yields the same number as the valid last second of 1969, so a script can tell
  // them apart by the message only.
  EXPECT_EQ(Date(1850, 1, 1), DateOf(-1));
  EXPECT_TRUE(LogHas(log, "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"));
}

TEST_F(DateBuiltins, CreateTimeGivesTheTimeOfDayInEitherZone) {
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "utc");
    UseZone(kCET);
    // Zone 0 is local time and zone 1 is UTC. The hour reads back as 10 in both only if building
    // and reading use the same zone.
    Real("date_set_timezone", {local ? 0.0 : 1.0});
    const double t = Real("date_create_time", {10, 30, 15.5});  // 15.5 rounds to 16
    EXPECT_TRUE(log.empty()) << log;
    EXPECT_EQ(Real("date_get_hour", {t}), 10);
    EXPECT_EQ(Real("date_get_minute", {t}), 30);
    EXPECT_EQ(Real("date_get_second", {t}), 16);
    EXPECT_EQ(Real("date_compare_time", {t, Real("date_create_time", {9, 0, 0})}), 1);
  }
  Real("date_set_timezone", {1});
  // In UTC the time lies on 1 January 1970, so ten hours are simply 36000 seconds.
  EXPECT_EQ(Real("date_create_time", {10, 0, 0}), DateOf(36000));
}

TEST_F(DateBuiltins, Validity) {
  ScriptValue text = MakeString("2000");
  struct Case {
    const char* name;
    // The length varies so that a case can pass too few arguments: {2001, 1} lacks the day and
    // must give 0 without a message.
    std::initializer_list<double> args;
    double expected;
  } cases[] = {
      {"date_valid_date", {2000, 2, 29}, 1},        {"date_valid_date", {1900, 2, 29}, 0},
      {"date_valid_date", {1969, 12, 31}, 0},       {"date_valid_date", {2001, 1, 1.5}, 0},
      {"date_valid_date", {2001, 2, 29}, 0},        {"date_valid_date", {2001, 13, 1}, 0},
      {"date_valid_date", {2001, 1}, 0},            {"date_valid_time", {24, 0, 0}, 0},
      {"date_valid_time", {-1, 0, 0}, 0},           {"date_valid_time", {23, 59, 59}, 1},
      {"date_valid_time", {0, 60, 0}, 0},           {"date_valid_datetime", {2000, 2, 29, 23, 59, 59}, 1},
      {"date_valid_datetime", {2000, 2, 29, 23, 59, 60}, 0}, {"date_valid_datetime", {2000, 2, 29, 23, 59}, 0},
      {"date_valid_date", {1e10, 1, 1}, 0},
  };
  // Fractions are refused, not rounded (day 1.5), and second 60 is out of range. 1900 divides by
  // 100 but not by 400, so it has no 29 February.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Real(c.name, c.args), c.expected);
  }
  // Text in place of the year makes the date invalid, again without a type error.
  EXPECT_EQ(Call("date_valid_date", {text, Value_MakeReal(1), Value_MakeReal(1)}).real, 0);
  EXPECT_TRUE(log.empty()) << log;
  ReleaseValue(&text);
}

TEST_F(DateBuiltins, IncrementsNormaliseInUtc) {
  const double jan31 = Date(2001, 1, 31, 12);
  struct Case {
    const char* name;
    double amount;
    // Seconds since 1970, passed through DateOf by the loop. The -1 of the last case is therefore
    // the date of the last second of 1969, not the bare -1 given for a start date that does not
    // break down.
    int64_t expected;
  } cases[] = {
      {"date_inc_month", 1, Utc(2001, 3, 3, 12)},  // 31 February is 3 March
      {"date_inc_year", -1, Utc(2000, 1, 31, 12)},
      {"date_inc_week", 1, Utc(2001, 2, 7, 12)},
      {"date_inc_day", 1.9, Utc(2001, 2, 1, 12)},   // truncated
      {"date_inc_day", -1.9, Utc(2001, 1, 30, 12)},
      {"date_inc_hour", 1.5, Utc(2001, 1, 31, 14)},  // halves to even
      {"date_inc_hour", 2.5, Utc(2001, 1, 31, 14)},
      {"date_inc_minute", 90, Utc(2001, 1, 31, 13, 30)},
      {"date_inc_second", -1, Utc(2001, 1, 31, 11, 59, 59)},
      {"date_inc_year", 2000, -1},  // past the last year: the date of -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.amount));
    EXPECT_EQ(Real(c.name, {jan31, c.amount}), DateOf(c.expected));
  }
  // A date that does not break down gives -1.
  EXPECT_EQ(Real("date_inc_day", {0, 1}), -1);

  // In local time too the increments count whole UTC days, across the
  // change to summer time.
  UseZone(kCET);
  Real("date_set_timezone", {0});
  // Summer time begins on 26 March 2000. Keeping the local clock at 13:00 would give 11:00 UTC the
  // next day, whereas adding 86400 seconds gives 12:00 UTC.
  const double before = DateOf(Utc(2000, 3, 25, 12));
  EXPECT_EQ(Real("date_inc_day", {before, 1}), DateOf(Utc(2000, 3, 26, 12)));
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(DateBuiltins, GettersOfTheYear) {
  // Weeks count from 0, and the 8th of January opens week 1.
  EXPECT_EQ(Real("date_get_week", {Date(2001, 1, 7)}), 0);
  EXPECT_EQ(Real("date_get_week", {Date(2001, 1, 8)}), 1);
  EXPECT_EQ(Real("date_get_day_of_year", {Date(2001, 1, 1)}), 1);
  EXPECT_EQ(Real("date_get_hour_of_year", {Date(2001, 1, 1, 5, 30)}), 5);
  // One whole day is 1440 minutes, and 00:01 adds one more.
  EXPECT_EQ(Real("date_get_minute_of_year", {Date(2001, 1, 2, 0, 1)}), 1441);
  EXPECT_EQ(Real("date_get_second_of_year", {Date(2001, 1, 1, 0, 1, 2)}), 62);
  // 2000 is a leap year: 1 March is day 61, and its hours count February's 29 days.
  EXPECT_EQ(Real("date_get_day_of_year", {Date(2000, 3, 1)}), 61);
  EXPECT_EQ(Real("date_get_hour_of_year", {Date(2000, 3, 1)}), 60 * 24);
  // 2100 is no leap year: 31 + 28 + 1 = 60, one less than in 2000.
  EXPECT_EQ(Real("date_get_day_of_year", {Date(2100, 3, 1)}), 60);
  // Presets when the date does not break down.
  EXPECT_EQ(Real("date_get_day_of_year", {0}), 0);
  EXPECT_EQ(Real("date_get_year", {0}), -1);
  EXPECT_EQ(Real("date_days_in_year", {0}), 365);
  EXPECT_EQ(Real("date_days_in_month", {0}), 0);
  EXPECT_EQ(Real("date_leap_year", {0}), 0);

  EXPECT_EQ(Real("date_days_in_month", {Date(2000, 2, 10)}), 29);
  EXPECT_EQ(Real("date_days_in_month", {Date(1900 + 200, 2, 10)}), 28);
  EXPECT_EQ(Real("date_days_in_year", {Date(2000, 6, 1)}), 366);
  EXPECT_EQ(Real("date_leap_year", {Date(2004, 6, 1)}), 1);
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(DateBuiltins, SpansComparisonsAndParts) {
  const double a = Date(2000, 1, 1, 10);
  const double b = Date(2000, 1, 8, 9);
  for (const char* span : {"date_year_span", "date_month_span", "date_week_span", "date_day_span", "date_hour_span",
                           "date_minute_span", "date_second_span"}) {
    SCOPED_TRACE(span);
    // Spans are distances without a sign, so the order of the two dates must not matter.
    EXPECT_EQ(Real(span, {a, b}), Real(span, {b, a}));
    EXPECT_GE(Real(span, {a, b}), 0);
  }
  // Seven days less one hour is 167 hours; the tolerance allows for day fractions that a double
  // cannot hold exactly.
  EXPECT_NEAR(Real("date_hour_span", {a, b}), 7 * 24 - 1, 1e-6);
  // A year counts as 365.25 days and a month as a twelfth of that, whatever the calendar says.
  EXPECT_DOUBLE_EQ(Real("date_year_span", {0, 365.25}), 1);
  EXPECT_DOUBLE_EQ(Real("date_month_span", {0, 365.25}), 12);

  EXPECT_EQ(Real("date_compare_time", {a, b}), 1);  // 10:00 after 09:00, whatever the day
  EXPECT_EQ(Real("date_compare_date", {a, b}), -1);
  EXPECT_EQ(Real("date_compare_datetime", {a, b}), -1);
  EXPECT_EQ(Real("date_compare_datetime", {b, a}), 1);
  EXPECT_EQ(Real("date_compare_datetime", {a, a}), 0);
  EXPECT_EQ(Real("date_compare_datetime", {std::nan(""), a}), -1);
  // The split cuts toward zero: -0.5 gives day 0 and a time part that keeps its sign, where
  // flooring would give day -1 and +0.5.
  EXPECT_EQ(Real("date_date_of", {-0.5}), 0);
  EXPECT_EQ(Real("date_time_of", {-0.5}), -0.5);
  // Day 36526 is 1 January 2000; seven days on is 36533, with the nine hours dropped.
  EXPECT_EQ(Real("date_date_of", {b}), 36533);

  // Only the day span reports a non-number; the others read it as 0.
  ScriptValue s = MakeString("x");
  // The text reads as 0, so the span is one day, or 24 hours.
  EXPECT_EQ(Call("date_hour_span", {s, Value_MakeReal(1)}).real, 24);
  EXPECT_TRUE(log.empty()) << log;
  EXPECT_EQ(Call("date_day_span", {s, Value_MakeReal(2)}).real, 2);
  EXPECT_TRUE(LogHas(log, "date_day_span argument 1 incorrect type expecting a Number"));
  ReleaseValue(&s);
}

TEST_F(DateBuiltins, TextsInTheUserLocale) {
  const double d = Date(2000, 1, 1, 13, 4, 5);
  EXPECT_EQ(Text("date_datetime_string", d), "Sat Jan  1 13:04:05 2000");
  EXPECT_EQ(Text("date_date_string", d), "01/01/00");
  EXPECT_EQ(Text("date_time_string", d), "13:04:05");
  EXPECT_EQ(Text("date_time_string", 0), "invalid time");
  // A null locale only queries. setlocale acts on the whole process, so the text built-ins must
  // leave it as they found it.
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST_F(DateBuiltins, ZonesAndNow) {
  UseZone(kCET);
  EXPECT_EQ(Real("date_get_timezone", {}), 1);
  EXPECT_EQ(Real("date_set_timezone", {0}), 0);
  EXPECT_EQ(Real("date_get_timezone", {}), 0);
  // Built in summer time (UTC+2), read back in either zone.
  const double noon = Date(2000, 7, 1, 12);
  EXPECT_EQ(noon, DateOf(Utc(2000, 7, 1, 10)));
  EXPECT_EQ(Real("date_get_hour", {noon}), 12);
  EXPECT_EQ(Real("date_get_hour", {DateOf(Utc(2000, 1, 1, 10))}), 11);  // winter: UTC+1
  Real("date_set_timezone", {5});
  // 5 does not keep the earlier 0: it selects UTC, so the same moment now reads as hour 10.
  EXPECT_EQ(Real("date_get_timezone", {}), 1);
  EXPECT_EQ(Real("date_get_hour", {noon}), 10);
  Real("date_set_timezone", {0.4});  // rounds to 0
  EXPECT_EQ(Real("date_get_timezone", {}), 0);

  const double now = Real("date_current_datetime", {});
  EXPECT_GT(now, Date_FromSeconds(Utc(2020, 1, 1)));
  EXPECT_NE(now, std::floor(now));
  // Read a moment apart: however long the machine keeps this thread waiting,
  // well within a minute.
  EXPECT_NEAR(Real("date_current_date", {}), now, 60.0 / 86400);
  // The current date and the current time both carry the whole moment, so each is compared with
  // now itself.
  EXPECT_NEAR(Real("date_current_time", {}), now, 60.0 / 86400);
  EXPECT_EQ(Real("date_is_today", {now}), 1);
  EXPECT_EQ(Real("date_is_today", {now - 1}), 0);
  // 365 days ahead usually falls on the same day and month, so the year has to be compared too.
  EXPECT_EQ(Real("date_is_today", {now + 365}), 0);
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(DateBuiltins, CurrentVariablesFollowTheZone) {
  Function_Date_RegisterVariables();
  const struct tm* tm = Date_CurrentTm();
  const time_t now = time(nullptr);
  struct tm utc;
  // gmtime_r fills the test's own struct, so it cannot overwrite the storage behind tm before the
  // comparison.
  gmtime_r(&now, &utc);
  EXPECT_EQ(tm->tm_year, utc.tm_year);
  ScriptValue v = Value_MakeUndefined();
  const BuiltinVariable* year = Variable_BuiltIn_Get(Variable_BuiltIn_Find("current_year"));
  ASSERT_NE(year, nullptr);
  EXPECT_TRUE(year->get(nullptr, ARRAY_INDEX_NONE, &v));
  EXPECT_EQ(v.real, utc.tm_year + 1900);
  EXPECT_EQ(year->set, nullptr);
  ReleaseValue(&v);
  Variable_Names_Free();
}
