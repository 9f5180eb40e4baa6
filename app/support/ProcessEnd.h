#pragma once

namespace minutari::app {

// Ends the process with `status` once the application has shut down, without running the destructors of
// static objects. The core's worker thread is detached and may be inside a model library (loading a
// recognizer, running one) when the event loop ends; exit() would destroy that library's static objects
// under it and the process would abort ("pure virtual method called") after an orderly quit. What the worker
// was doing is stored as queued work and resumed at the next start, so nothing is lost by not waiting for it.
// Whatever else the application keeps must be written before this: the core's store commits each change, its
// log and settings.json are written as they change; standard output and error are flushed here.
[[noreturn]] void endProcess(int status);

}  // namespace minutari::app
