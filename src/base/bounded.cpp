/*
 * Records, under a lock, which calls are held as stuck, and words the messages for a missing
 * answer. release() needs the same key and call pointer as hold(), while holds() asks by key
 * alone.
 */
#include "base/bounded.h"

#include "base/format.h"

namespace qv {

void BoundedCalls::StuckKeys::hold(const std::string& key, const void* call) {
    std::lock_guard<std::mutex> lock(mu_);
    keys_.emplace(key, call);
}

void BoundedCalls::StuckKeys::release(const std::string& key, const void* call) {
    std::lock_guard<std::mutex> lock(mu_);
    keys_.erase({key, call});
}

bool BoundedCalls::StuckKeys::holds(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = keys_.lower_bound({key, nullptr});
    return it != keys_.end() && it->first == key;
}

std::string Bounded::noAnswer() const {
    if (outcome == BoundedOutcome::StillStuck) return "não respondeu: uma chamada anterior continua sem resposta";
    return "não respondeu em " + secondsText(waited);
}

std::string secondsText(Context::Clock::duration d) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    // Rounds to the nearest second: 1499 ms gives 1, 1500 gives 2, and anything shorter still
    // shows 1.
    long long s = (ms + 500) / 1000;
    return qv::sprintf("%lld s", s < 1 ? 1LL : s);
}

}  // namespace qv
