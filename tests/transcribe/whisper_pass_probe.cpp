// Runs one recognition pass over 5 s of quiet audio with the model files given as arguments (encoder, decoder,
// tokens), with the core's logging set up; exit 0 when the pass gave segments. Whatever the engine writes on
// its own shows on this program's output streams.
#include "core/log.hpp"
#include "core/transcribe/whisper.hpp"

#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  minutari::log::init_logging();
  const minutari::transcribe::whisper::ModelFiles model{argv[1], argv[2], argv[3], {}};
  const std::vector<float> samples(5 * 16000, 0.01f);
  auto segments = minutari::transcribe::whisper::transcribe_at_temp(model, samples, 0.0f, nullptr, nullptr);
  return segments && !segments->empty() ? 0 : 1;
}
