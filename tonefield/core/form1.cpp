/*
 * Builds the window's state with two timers that call back into this object, and makes Form2 on
 * first request.
 */
#include "tonefield/core/form1.h"

#include <utility>

#include "tonefield/arrangement/sound_arrangement.h"
#include "tonefield/unwired/form2.h"

namespace tonefield {

Form1::Form1(const platform::Seams& s, std::string folder)
    : seams(s), soundFolder(std::move(folder)) {
  Timer1 = seams.window.createTimer([this] { timer1Tick(); });
  Timer1->setInterval(kTimer1IntervalMs);
  holder = seams.window.createTimer([this] { holderTick(); });
}

// Defaulted here, where SoundArrangement and Form2 are complete types, as unique_ptr's deleter
// needs.
Form1::~Form1() = default;

Form2& Form1::form2() {
  if (!form2_) form2_ = std::make_unique<Form2>(seams.clipboard, seams.monitor, seams.window);
  return *form2_;
}

}  // namespace tonefield
