#pragma once

#include <functional>

namespace tindrell::test {

enum class Outage {
  Once,     ///< A passing fault.
  ForGood,  ///< A full or dying disk: every later write fails too.
};

/// Runs `work` with this thread's `nth` write, flush or rename of a file failing, counted from 0.
/// False when the work needed fewer than that, and so met no fault.
bool with_failing_disk(int nth, Outage outage, const std::function<void()>& work);

}  // namespace tindrell::test
