// How a step below the export object tells the user something: through the run's log, handed to
// the step, so that the step needs nothing of the object. The run's own functions stand behind
// the two pointers (the notice box, the export log, the incomplete-export notice).
#pragma once

namespace zolt {

struct RunLog {
  void* run;
  // A message of the run: a notice in interactive runs, and a line of the export log.
  void (*message)(void* run, const char* text);
  // The run's last word (the summary, or why there is none), followed by the incomplete-export
  // notice in the same message when rows were dropped.
  void (*runEnd)(void* run, const char* text);

  void Message(const char* text) const { message(run, text); }
  void RunEnd(const char* text) const { runEnd(run, text); }
};

}  // namespace zolt
