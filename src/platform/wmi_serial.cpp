#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/bounded.h"
#include "platform/wmi.h"

namespace qv {

namespace {

using Clock = Context::Clock;

// How long a query waits for the worker to come free once the query it is
// serving has passed its own bound: long enough for a worker that gives up
// between two slices of a slow enumeration, short enough that a stuck one
// costs every later query only this much.
constexpr auto kStuckGrace = std::chrono::seconds(1);

struct Request {
    Context ctx;
    std::string wmiNamespace, wql;
    bool done = false;
    Result<std::vector<WmiRow>> result{std::vector<WmiRow>{}};
};

}  // namespace

// Shared by the service object and its worker thread, so that a worker left
// inside a hung call still has everything it touches when it comes back.
struct SerialWmi::Worker {
    std::shared_ptr<WmiSource> service;
    std::mutex mu;
    std::condition_variable cv;
    std::shared_ptr<Request> pending;  // handed over, not yet taken
    bool busy = false;                 // a request is pending or being served
    Clock::time_point busyUntil;       // the bound of that request
    bool started = false, stop = false;

    static void serve(std::shared_ptr<Worker> w) {
        std::unique_lock<std::mutex> lock(w->mu);
        for (;;) {
            w->cv.wait(lock, [&] { return w->stop || w->pending; });
            if (!w->pending) return;
            std::shared_ptr<Request> req = std::move(w->pending);
            lock.unlock();
            Result<std::vector<WmiRow>> result = run(*w, *req);
            lock.lock();
            req->result = std::move(result);
            req->done = true;
            w->busy = false;
            w->cv.notify_all();
        }
    }

    static Result<std::vector<WmiRow>> run(Worker& w, const Request& req) {
        try {
            return w.service->query(req.ctx, req.wmiNamespace, req.wql);
        } catch (const std::exception& e) {
            return Error(std::string("falha interna do WMI: ") + e.what());
        } catch (...) {
            return Error("falha interna do WMI");
        }
    }
};

SerialWmi::SerialWmi(std::shared_ptr<WmiSource> service, Context::Clock::duration ceiling)
    : worker_(std::make_shared<Worker>()), ceiling_(ceiling) {
    worker_->service = std::move(service);
}

// The worker is told to stop and left to do so; it may be inside a call that
// never returns, and the program must still be able to end.
SerialWmi::~SerialWmi() {
    std::lock_guard<std::mutex> lock(worker_->mu);
    worker_->stop = true;
    worker_->cv.notify_all();
}

Result<std::vector<WmiRow>> SerialWmi::query(const Context& ctx, std::string_view wmiNamespace,
                                             std::string_view wql) {
    if (ctx.done()) return Error("tempo da coleta esgotado antes da consulta ao WMI");
    const Clock::time_point start = Clock::now();
    Clock::time_point bound = start + ceiling_;
    if (auto d = ctx.deadline(); d && *d < bound) bound = *d;
    auto timedOut = [&] { return Error("WMI não respondeu em " + secondsText(bound - start)); };

    Worker& w = *worker_;
    std::unique_lock<std::mutex> lock(w.mu);
    while (w.busy) {
        Clock::time_point now = Clock::now();
        if (now >= w.busyUntil + kStuckGrace)
            return Error("WMI não respondeu: uma consulta anterior continua sem resposta");
        if (now >= bound) return timedOut();
        w.cv.wait_until(lock, std::min(bound, w.busyUntil + kStuckGrace));
    }
    auto req = std::make_shared<Request>();
    req->ctx = Context::withDeadline(bound);
    req->wmiNamespace = wmiNamespace;
    req->wql = wql;
    if (!w.started) {
        try {
            startDetached([worker = worker_] { Worker::serve(worker); });
            w.started = true;
        } catch (const std::system_error&) {
            // Without a worker the query runs here, unbounded, rather than not at all.
            lock.unlock();
            return Worker::run(w, *req);
        }
    }
    w.pending = req;
    w.busy = true;
    w.busyUntil = bound;
    w.cv.notify_all();
    if (!w.cv.wait_until(lock, bound, [&] { return req->done; })) return timedOut();
    return std::move(req->result);
}

}  // namespace qv
