/* A front end in plain C11 that knows the core only through its header and shared library. */
#include "minutari_core.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

static void expect_text(CoreString *text, const char *expected, const char *what) {
  CoreStr view = CoreString_as_str(text);
  if (view.len != strlen(expected) || (view.len > 0 && memcmp(view.ptr, expected, view.len) != 0)) {
    fprintf(stderr, "%s: got \"%.*s\", expected \"%s\"\n", what, (int)view.len, (const char *)view.ptr, expected);
    ++failures;
  }
  CoreString_free(text);
}

int main(void) {
  expect_text(core_ping(), "pong", "core_ping");
  expect_text(core_version(), "0.0.1", "core_version");

  const char *bytes = "  \xE6\x9D\xB1\xE4\xBA\xAC  ";
  CoreStr given = {(const uint8_t *)bytes, strlen(bytes)};
  CoreString *text = CoreString_new_with_str(given);
  CoreStr trimmed = CoreString_trim(text);
  if (trimmed.len != 6 || CoreString_len(text) != 10) {
    fprintf(stderr, "trim: %zu of %zu bytes\n", trimmed.len, CoreString_len(text));
    ++failures;
  }
  CoreString_free(text);

  Vec_f32 *floats = Vec_f32_new();
  Vec_f32_push(floats, 0.5f);
  CoreOptF32 first = Vec_f32_get(floats, 0);
  if (!first.present || first.value != 0.5f || Vec_f32_get(floats, 1).present) {
    fprintf(stderr, "float list\n");
    ++failures;
  }
  Vec_f32_free(floats);

  if (recording_snapshot() != NULL) {
    fprintf(stderr, "a snapshot before any recording\n");
    ++failures;
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
