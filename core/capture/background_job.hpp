#pragma once

// Where a long job's thread stands beside the recording.
namespace minutari::capture {

// Lowers the calling thread for a long job: idle while the microphone records, batch otherwise (see
// core/background_work.hpp). A refusal is logged and the job runs at the priority it had.
void enter_background();

}  // namespace minutari::capture
