/* A library for the extension tests, loaded at run time: one entry point
   per argument shape, each showing exactly what it received. */
#include <stdio.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static char text[4096];

EXPORT double zero_args(void) { return 42.0; }
EXPORT double one_real(double a) { return a * 2.0; }
EXPORT double str_len(const char* s) { return s ? (double)strlen(s) : -1.0; }
EXPORT double real_then_string(double a, const char* s) { return a * 1000.0 + (double)strlen(s); }
EXPORT double string_then_real(const char* s, double a) { return a * 1000.0 + (double)strlen(s); }
EXPORT const char* real_to_text(double a) {
  snprintf(text, sizeof text, "<%g>", a);
  return text;
}
EXPORT const char* concat4(const char* a, const char* b, const char* c, const char* d) {
  snprintf(text, sizeof text, "%s|%s|%s|%s", a, b, c, d);
  return text;
}
EXPORT double mixed4(double a, const char* b, double c, const char* d) {
  return a * 1000.0 + (double)strlen(b) * 100.0 + c * 10.0 + (double)strlen(d);
}
EXPORT const char* null_text(void) { return NULL; }

/* Each argument weighted by its position, so order and count both show. */
#define W(i) (a##i * (double)(1 << (i - 1)))
EXPORT double sum16(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                    double a9, double a10, double a11, double a12, double a13, double a14, double a15,
                    double a16) {
  return W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11) + W(12) + W(13) + W(14) +
         W(15) + W(16);
}
EXPORT const char* text5(double a1, double a2, double a3, double a4, double a5) {
  snprintf(text, sizeof text, "%g,%g,%g,%g,%g", a1, a2, a3, a4, a5);
  return text;
}

/* The runner's services, handed over at definition time. */
typedef int (*CreateWithValues)(int n, ...);
static void* services[4];
static int handovers;
EXPORT void MyRegisterCallbacksEx(void* a, void* b, void* c, void* d) {
  services[0] = a;
  services[1] = b;
  services[2] = c;
  services[3] = d;
  ++handovers;
}
EXPORT double handover_count(void) { return handovers; }
/* A map made through the second service: {"name": "ext", "score": 7}. */
EXPORT double make_map(void) {
  if (!services[1]) return -1;
  return ((CreateWithValues)services[1])(2, "name", 0.0, "ext", "score", 7.0, (const char*)0);
}
/* Count calls, for the finalisation order test. */
static char order[256];
EXPORT double note(const char* s) {
  strncat(order, s, sizeof order - strlen(order) - 1);
  return 1;
}
EXPORT const char* noted(void) { return order; }
EXPORT double init_a(void) { return note("A"); }
EXPORT double final_a(void) { return note("a"); }
EXPORT double init_b(void) { return note("B"); }
