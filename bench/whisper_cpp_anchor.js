// whisper.cpp timed on this machine, the anchor our recogniser is compared with: one encoder pass over a padded
// 30 s window and the decoder's single-token steps, on a model file of one of our variants' shapes with random
// weights (tests/support/sized_whisper_ggml.py), through the prebuilt whisper.cpp that @fugood/whisper.node ships.
//
//   node whisper_cpp_anchor.js ADDON MODEL THREADS [RUNS]
//
// ADDON is the package's index.node. Pin the process from outside (taskset) to measure on fewer cores. Prints one
// JSON line per run: the encoder's milliseconds per window and the decoder's per token, as whisper.cpp's own
// timings count them (its bench: 256 steps of one token over a growing context).
'use strict';

const [addonPath, modelPath, threadsArg, runsArg] = process.argv.slice(2);
if (!addonPath || !modelPath || !threadsArg) {
  console.error('usage: node whisper_cpp_anchor.js ADDON MODEL THREADS [RUNS]');
  process.exit(2);
}
const threads = Number(threadsArg);
const runs = Number(runsArg || 3);

async function main() {
  const addon = require(addonPath);
  const context = new addon.WhisperContext({ filePath: modelPath, useGpu: false, useFlashAttn: false });
  for (let run = 0; run < runs; ++run) {
    const result = await context.bench(threads);
    console.log(JSON.stringify({
      threads: result.nThreads,
      encoderMs: result.encodeMs,
      tokenMs: result.decodeMs,
      config: result.config.trim(),
    }));
  }
  await context.release();
}

main().catch((error) => {
  console.error(error.message || String(error));
  process.exit(1);
});
