#pragma once

namespace minutari::test {

// For a case whose subject is state the core keeps for the whole process once it is made (the database handle,
// the settings read at first use, download states, a library loaded once): the case must meet that state as a
// fresh process does, whatever other cases of the program ran before it in this one.
//
// A process that runs only this case, once (as ctest runs each case), is already its own: true. Otherwise the
// program runs again for this case alone, the case takes that run's result (with its output when it failed),
// and the answer is false: the caller returns without doing the case's work here.
bool in_process_of_its_own();

}  // namespace minutari::test
