#pragma once

namespace minutari::test {

// The transcription state and progress are the process's: at the scope's end they are put back as a fresh
// process has them, so that the next case does not start from what this one's jobs left.
class FreshTranscriptionStateAfter {
 public:
  FreshTranscriptionStateAfter() = default;
  ~FreshTranscriptionStateAfter();
  FreshTranscriptionStateAfter(const FreshTranscriptionStateAfter&) = delete;
  FreshTranscriptionStateAfter& operator=(const FreshTranscriptionStateAfter&) = delete;
};

}  // namespace minutari::test
