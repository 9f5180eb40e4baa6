/* A front end in plain C11 that knows the core only through its header and shared library: it records two
   seconds, finalises the meeting, imports a WAV, lists and searches the library, exports both meetings to a
   bundle and imports it again, in a library folder of its own. Needs the test PulseAudio daemon. */
#define _XOPEN_SOURCE 700

#include "minutari_core.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <ftw.h>
#include <sys/stat.h>

static int failures = 0;

#define CHECK(condition, ...)              \
  do {                                     \
    if (!(condition)) {                    \
      fprintf(stderr, "%s:%d: ", __FILE__, __LINE__); \
      fprintf(stderr, __VA_ARGS__);        \
      fputc('\n', stderr);                 \
      ++failures;                          \
    }                                      \
  } while (0)

static CoreString *text(const char *bytes) {
  CoreStr view = {(const uint8_t *)bytes, strlen(bytes)};
  return CoreString_new_with_str(view);
}

/* A NUL-terminated copy of the text, which is released. */
static char *take(CoreString *owned) {
  CoreStr view = CoreString_as_str(owned);
  char *copy = malloc(view.len + 1);
  if (view.len > 0) memcpy(copy, view.ptr, view.len);
  copy[view.len] = '\0';
  CoreString_free(owned);
  return copy;
}

/* The message of a result, which is released; NULL when the call failed (the message is printed). */
static char *payload(CoreResult *result, const char *what) {
  int ok = CoreResult_ok(result);
  char *message = take(CoreResult_message(result));
  CoreResult_free(result);
  if (ok) return message;
  fprintf(stderr, "%s failed: %s\n", what, message);
  free(message);
  ++failures;
  return NULL;
}

static int is_file(const char *path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

/* Whether the live recording reaches `seconds` within a minute, its system level fed meanwhile. The core offers
 * nothing to block on, so the client looks again every few milliseconds. */
static int recorded_for(uint64_t seconds) {
  const struct timespec between_looks = {0, 5 * 1000000L};
  const time_t give_up = time(NULL) + 60;
  for (;;) {
    recording_update_sys_level(0.5f);
    RecordingSnapshotFfi *snapshot = recording_snapshot();
    const uint64_t recorded = snapshot != NULL ? RecordingSnapshotFfi_duration_secs(snapshot) : 0;
    if (snapshot != NULL) RecordingSnapshotFfi_free(snapshot);
    if (recorded >= seconds) return 1;
    if (time(NULL) > give_up) return 0;
    nanosleep(&between_looks, NULL);
  }
}

/* One second of a 440 Hz tone, 16-bit mono at 48 kHz. */
static int write_tone_wav(const char *path) {
  enum { rate = 48000, frames = 48000 };
  FILE *file = fopen(path, "wb");
  if (file == NULL) return 0;
  uint32_t data_bytes = frames * 2, riff_bytes = 36 + data_bytes, fmt_bytes = 16, byte_rate = rate * 2, sample_rate = rate;
  uint16_t pcm = 1, channels = 1, block = 2, bits = 16;
  fwrite("RIFF", 1, 4, file);
  fwrite(&riff_bytes, 4, 1, file);
  fwrite("WAVEfmt ", 1, 8, file);
  fwrite(&fmt_bytes, 4, 1, file);
  fwrite(&pcm, 2, 1, file);
  fwrite(&channels, 2, 1, file);
  fwrite(&sample_rate, 4, 1, file);
  fwrite(&byte_rate, 4, 1, file);
  fwrite(&block, 2, 1, file);
  fwrite(&bits, 2, 1, file);
  fwrite("data", 1, 4, file);
  fwrite(&data_bytes, 4, 1, file);
  for (int i = 0; i < frames; ++i) {
    int16_t sample = (int16_t)((i / 55) % 2 == 0 ? 8000 : -8000);
    fwrite(&sample, 2, 1, file);
  }
  return fclose(file) == 0;
}

static void check_liveness(void) {
  char *pong = take(core_ping());
  char *version = take(core_version());
  CHECK(strcmp(pong, "pong") == 0, "core_ping: %s", pong);
  CHECK(strcmp(version, "0.0.1") == 0, "core_version: %s", version);
  free(pong);
  free(version);

  CoreString *spaced = text("  \xE6\x9D\xB1\xE4\xBA\xAC  ");
  CHECK(CoreString_trim(spaced).len == 6 && CoreString_len(spaced) == 10, "trim");
  CoreString_free(spaced);
}

/* Records two seconds and finalises the meeting; returns its id. */
static char *record_two_seconds(void) {
  CHECK(recording_snapshot() == NULL, "a snapshot before any recording");
  RecordingHandleFfi *started = recording_start();
  if (started == NULL) {
    char *error = take(recording_last_error());
    fprintf(stderr, "recording_start: %s\n", error);
    free(error);
    ++failures;
    return NULL;
  }
  char *id = take(RecordingHandleFfi_id(started));
  RecordingHandleFfi_free(started);
  free(payload(recording_mark_sys_started(), "recording_mark_sys_started"));
  CHECK(recorded_for(2), "two seconds recorded");
  RecordingHandleFfi *finished = recording_finish();
  CHECK(finished != NULL, "recording_finish");
  if (finished == NULL) return id;
  char *mic_wav = take(RecordingHandleFfi_mic_path(finished));
  char *sys_wav = take(RecordingHandleFfi_sys_path(finished));
  RecordingHandleFfi_free(finished);

  char *mic_opus = payload(recording_convert_opus_track(text(mic_wav)), "convert mic");
  char *sys_opus = payload(recording_convert_opus_track(text(sys_wav)), "convert sys");
  if (mic_opus != NULL && sys_opus != NULL) {
    SavedTracksFfi *saved = recording_finalize_meeting(text(id), text(mic_opus), text(sys_opus), false);
    char *message = take(SavedTracksFfi_message(saved));
    char *mic_final = take(SavedTracksFfi_mic_path(saved));
    char *sys_final = take(SavedTracksFfi_sys_path(saved));
    CHECK(SavedTracksFfi_ok(saved), "recording_finalize_meeting: %s", message);
    SavedTracksFfi_free(saved);
    CHECK(is_file(mic_final) && is_file(sys_final) && strcmp(mic_final, sys_final) != 0, "finalised paths: %s, %s",
          mic_final, sys_final);
    free(message);
    free(mic_final);
    free(sys_final);
  }
  free(mic_wav);
  free(sys_wav);
  free(mic_opus);
  free(sys_opus);
  return id;
}

static int meeting_status_is(const char *id, const char *expected) {
  MeetingFfi *meeting = library_get_meeting(text(id));
  if (meeting == NULL) return 0;
  char *status = take(MeetingFfi_status(meeting));
  int same = strcmp(status, expected) == 0;
  CHECK(MeetingFfi_duration_secs(meeting) >= 0, "duration");
  free(status);
  MeetingFfi_free(meeting);
  return same;
}

static int remove_entry(const char *path, const struct stat *status, int kind, struct FTW *walk) {
  (void)status;
  (void)kind;
  (void)walk;
  return remove(path);
}

int main(void) {
  char folder[] = "/tmp/minutari-c-client-XXXXXX";
  if (mkdtemp(folder) == NULL || setenv("XDG_DATA_HOME", folder, 1) != 0) return EXIT_FAILURE;
  /* Whatever the core caches stays in the folder as well, apart from the library. */
  char cache[sizeof folder + 8];
  snprintf(cache, sizeof cache, "%s/cache", folder);
  if (setenv("XDG_CACHE_HOME", cache, 1) != 0) return EXIT_FAILURE;

  check_liveness();

  char *recorded = record_two_seconds();
  CHECK(recorded != NULL && meeting_status_is(recorded, "done"), "the recorded meeting is done");

  char wav[sizeof folder + 16];
  snprintf(wav, sizeof wav, "%s/tone.wav", folder);
  CHECK(write_tone_wav(wav), "write %s", wav);
  char *imported = payload(import_recording(text(wav), text(""), text("Quarterly tone"), 1700000000, 1), "import");
  CHECK(imported != NULL && meeting_status_is(imported, "done"), "the imported meeting is done");

  Vec_MeetingFfi *meetings = library_list_meetings(-1);
  CHECK(Vec_MeetingFfi_len(meetings) == 2, "%zu meetings listed", Vec_MeetingFfi_len(meetings));
  CHECK(Vec_MeetingFfi_get(meetings, 2) == NULL, "past the end");
  Vec_MeetingFfi_drop(meetings);

  Vec_MeetingSearchHitFfi *hits = library_search_meetings(text("quarterly"), 10);
  CHECK(Vec_MeetingSearchHitFfi_len(hits) == 1, "%zu search hits", Vec_MeetingSearchHitFfi_len(hits));
  if (Vec_MeetingSearchHitFfi_len(hits) == 1) {
    const MeetingSearchHitFfi *hit = Vec_MeetingSearchHitFfi_get(hits, 0);
    CHECK(MeetingSearchHitFfi_matched_title(hit), "matched the title");
    char *id = take(MeetingSearchHitFfi_id(hit));
    CHECK(imported != NULL && strcmp(id, imported) == 0, "the hit is the import");
    free(id);
  }
  Vec_MeetingSearchHitFfi_drop(hits);

  char bundle[sizeof folder + 16];
  snprintf(bundle, sizeof bundle, "%s/both.mnut", folder);
  char ids[128];
  snprintf(ids, sizeof ids, "%s\r\n  %s  \n\n", recorded != NULL ? recorded : "", imported != NULL ? imported : "");
  free(payload(export_meetings_bundle(text(ids), text(bundle)), "export_meetings_bundle"));
  char *count = payload(import_meetings_bundle(text(bundle)), "import_meetings_bundle");
  CHECK(count != NULL && strcmp(count, "2") == 0, "imported %s meetings", count != NULL ? count : "no");
  free(count);
  meetings = library_list_meetings(-1);
  CHECK(Vec_MeetingFfi_len(meetings) == 4, "%zu meetings after the import", Vec_MeetingFfi_len(meetings));
  Vec_MeetingFfi_drop(meetings);

  free(recorded);
  free(imported);
  nftw(folder, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
