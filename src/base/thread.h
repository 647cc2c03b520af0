#pragma once
// Threads that nobody joins: a call abandoned while stuck inside the system,
// the temperature test's load, the WMI worker.
#include <functional>

namespace qv {

// Starts fn on a thread of its own and forgets it. Throws std::system_error
// when no thread can be had, as std::thread does.
//
// On Windows this does not go through std::thread(...).detach(): the MinGW
// threads library frees a thread's record both when a detached thread ends
// and in the detach itself when the thread already ended, so a short call
// that ends while it is being detached can leave a record that is used twice,
// and a later thread starts with another thread's state. A Windows thread
// whose handle is closed at once has no such window.
void startDetached(std::function<void()> fn);

}  // namespace qv
