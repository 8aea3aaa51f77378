#pragma once
// The HTTP client. Every request is an entry of the asynchronous request
// list (IO_Async.h) carried by one libcurl transfer; all transfers share one
// multi handle that the request list's walk drives once a step, on the main
// thread, so no request has a thread of its own. At most
// HTTP_MAX_RUNNING transfers run at once, at most HTTP_MAX_PER_SERVER of them
// to one server; further requests wait (state 8 for a form POST, 9
// otherwise) and start, oldest first, as slots free up (a later request to
// another server passes one whose server holds its share).
//
// Request states: 1 created or started, 5 sent, 6 sent with method POST,
// 3 receiving the body (progress events), 7 ended (delivered by the walk).
// The entry's status is the HTTP status (200 until a response says
// otherwise), its data block the body, its header map the final response's
// headers (first value of a repeated key), made when the request ends.
//
// A body larger than HTTP_MAX_BODY bytes, bodies that together would hold
// more than HTTP_MAX_HELD bytes (the request whose body would pass it
// fails), a transfer error (connection refused, a name that does not
// resolve, a reset) and a time-out end the request with no bytes, so its
// result says "status" -1; the reason is logged as "HttpError:<text>".
//
// Time-outs: connecting (30 s), silence once connected (30 s), a transfer
// slower than HTTP_LOW_SPEED_BYTES a second for HTTP_LOW_SPEED_SECONDS on
// end (a server that trickles), and a whole-transfer deadline of
// HTTP_DEADLINE_MS. Each frees the request's slot for a waiting one.
#include <cstddef>
#include <cstdint>

#include "IO/IO_Async.h"

constexpr int HTTP_MAX_RUNNING = 8;
// Of those, at most this many to one server (scheme, host and port): a
// server that trickles or stalls cannot take every slot from the others.
constexpr int HTTP_MAX_PER_SERVER = 4;
// The largest response body kept (256 MB); a larger one fails the request.
constexpr int64_t HTTP_MAX_BODY = int64_t{256} << 20;
// The most the bodies of the running requests may hold together (512 MB).
constexpr int64_t HTTP_MAX_HELD = int64_t{512} << 20;
// Slower than 1,024 bytes a second for 30 seconds on end fails a transfer.
constexpr int HTTP_LOW_SPEED_BYTES = 1024;
constexpr int HTTP_LOW_SPEED_SECONDS = 30;
// No transfer runs longer than 10 minutes, however fast it goes.
constexpr int HTTP_DEADLINE_MS = 10 * 60 * 1000;
// The data block a request starts with; it grows as the body arrives.
constexpr int32_t HTTP_INITIAL_BLOCK = 131072;

constexpr int32_t HTTP_STATE_SENT = 5;
constexpr int32_t HTTP_STATE_SENT_POST = 6;
constexpr int32_t HTTP_STATE_WAITING_POST = 8;
constexpr int32_t HTTP_STATE_WAITING = 9;

// Each makes a request entry with the callbacks and user data (released by
// the free callback when the entry goes) and starts it when a slot is free.
// The entry's id is Async_NextId just before the call. True when the
// transfer started at once; false when it waits, or when it could not be
// set up (then it ends in the next walk like a failed request).
// A GET.
bool LoadSave_HttpRequest(const char* url, AsyncResultCallback result, AsyncFreeCallback free, void* userData);
// A form POST of the text (Content-Type application/x-www-form-urlencoded).
bool LoadSave_HttpPost(const char* url, const char* body, AsyncResultCallback result, AsyncFreeCallback free,
                       void* userData);
// Any method, header lines ("Key: value" separated by CR LF; may be null) and
// a body of bodyLength bytes (none for 0).
bool LoadSave_HttpRequestFull(const char* url, const char* method, const char* headers, const void* body,
                              size_t bodyLength, AsyncResultCallback result, AsyncFreeCallback free,
                              void* userData);

// Drives the transfers: moves received data into the entries, ends finished
// and timed-out requests (state 7) and starts waiting ones. The request
// list's walk calls it first (installed with Async_SetPoll on first use).
void LoadSave_PollHttpRequests();
// Waits up to ms milliseconds for network activity of running transfers
// (tests and tools that pump the list without a frame loop).
void LoadSave_HttpWait(int ms);
// Time-outs: connecting, and silence (no bytes) once connected; both
// default to 30 seconds.
void LoadSave_HttpSetTimeouts(int connectMs, int idleMs);
// The bounds above (tests use small ones); requests set up afterwards get
// them. The shutdown restores the defaults.
void LoadSave_HttpSetLimits(int64_t maxHeld, int lowSpeedBytes, int lowSpeedSeconds, int deadlineMs);
// The bytes the running requests' bodies hold now (their data blocks).
int64_t LoadSave_HttpHeldBytes();
// Number of transfers running and of requests waiting.
int LoadSave_HttpRunningCount();
int LoadSave_HttpWaitingCount();
// Stops every transfer (their entries stay on the list, ended without
// bytes) and releases the client (end of the run).
void LoadSave_HttpShutdown();

// Whether a name is a web address this client takes: "http://" or
// "https://", exact case.
bool Http_IsUrl(const char* name);

// The result map of an image download for a sprite or background:
// "filename" the address, "id" the resource index, "http_status", "status"
// -1 when no byte arrived, else 0.
int32_t Http_ImageResultMap(const HTTP_REQ_CONTEXT* entry, int32_t index);
