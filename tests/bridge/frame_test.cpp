// The C face of the interface: texts, lists and handles as any front end sees them.
#include "minutari_core.h"

#include "tests/bridge/live_handles.hpp"
#include "tests/support/library_home.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace minutari::test {
namespace {

using FrameTest = LiveHandlesTest;

CoreStr str(std::string_view bytes) { return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}; }
std::string_view bytes(CoreStr view) { return {reinterpret_cast<const char*>(view.ptr), view.len}; }

// The text's bytes, releasing it.
std::string take(CoreString* text) {
  std::string copy(bytes(CoreString_as_str(text)));
  CoreString_free(text);
  return copy;
}

TEST_F(FrameTest, TextsKeepTheirBytesAndCountThemInBytes) {
  const std::string with_nul = "Grüße, 東京 🎙" + std::string("\0end", 4);
  CoreString* text = CoreString_new_with_str(str(with_nul));
  EXPECT_EQ(CoreString_len(text), with_nul.size());
  EXPECT_EQ(bytes(CoreString_as_str(text)), with_nul);
  CoreString_free(text);

  CoreString* empty = CoreString_new();
  EXPECT_EQ(CoreString_len(empty), 0U);
  CoreString_free(empty);
}

TEST_F(FrameTest, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const struct {
    std::string_view given;
    std::string_view trimmed;
  } cases[] = {
      {"  plain  ", "plain"},
      {"\t\n\r\v\f mixed \n", "mixed"},
      {"\u00A0\u2003\u3000ideographic\u2028\u2029\u0085", "ideographic"},
      {"inner  \u3000 space", "inner  \u3000 space"},
      {"\u200Bzero width is not white space\u200B", "\u200Bzero width is not white space\u200B"},
      {"   ", ""},
      {"", ""},
      {" \xFF broken \xC3 ", "\xFF broken \xC3"},
  };
  for (const auto& c : cases) {
    CoreString* text = CoreString_new_with_str(str(c.given));
    EXPECT_EQ(bytes(CoreString_trim(text)), c.trimmed) << c.given;
    CoreString_free(text);
  }
}

TEST_F(FrameTest, ViewsCompareByLengthAndBytes) {
  EXPECT_TRUE(CoreStr_partial_eq(str("abc"), str("abc")));
  EXPECT_FALSE(CoreStr_partial_eq(str("abc"), str("abd")));
  EXPECT_FALSE(CoreStr_partial_eq(str("abc"), str("ab")));
  EXPECT_TRUE(CoreStr_partial_eq(str(""), CoreStr{nullptr, 0}));
}

TEST_F(FrameTest, ListsLendElementsAndMoveRecordsInAndOut) {
  Vec_CoreString* list = Vec_CoreString_new();
  EXPECT_EQ(Vec_CoreString_get(list, 0), nullptr);
  EXPECT_EQ(Vec_CoreString_pop(list), nullptr);
  EXPECT_NE(Vec_CoreString_as_ptr(list), nullptr);

  Vec_CoreString_push(list, CoreString_new_with_str(str("first")));
  Vec_CoreString_push(list, CoreString_new_with_str(str("second")));
  ASSERT_EQ(Vec_CoreString_len(list), 2U);
  EXPECT_EQ(bytes(CoreString_as_str(Vec_CoreString_get(list, 1))), "second");
  EXPECT_EQ(Vec_CoreString_get(list, 2), nullptr);
  EXPECT_EQ(Vec_CoreString_get_mut(list, 0), Vec_CoreString_as_ptr(list));

  EXPECT_EQ(take(Vec_CoreString_pop(list)), "second");
  EXPECT_EQ(Vec_CoreString_len(list), 1U);
  Vec_CoreString_drop(list);

  Vec_f32* floats = Vec_f32_new();
  Vec_f32_push(floats, 0.25F);
  const CoreOptF32 first = Vec_f32_get(floats, 0);
  EXPECT_TRUE(first.present);
  EXPECT_EQ(first.value, 0.25F);
  EXPECT_FALSE(Vec_f32_get(floats, 1).present);
  EXPECT_TRUE(Vec_f32_pop(floats).present);
  EXPECT_FALSE(Vec_f32_pop(floats).present);
  Vec_f32_free(floats);
}

TEST_F(FrameTest, ResultMessagesAreIndependentCopies) {
  LibraryHome library;
  CoreResult* result = library_create_folder(CoreString_new_with_str(str("   ")), 0);
  EXPECT_FALSE(CoreResult_ok(result));
  CoreString* first = CoreResult_message(result);
  CoreString* second = CoreResult_message(result);
  EXPECT_NE(first, second);
  EXPECT_EQ(take(first), take(second));
  CoreResult_free(result);
}

TEST_F(FrameTest, BadHandlesAreRefusedWithAClearErrorNeverACrash) {
  ::testing::internal::CaptureStderr();
  CoreString_free(nullptr);
  EXPECT_EQ(CoreString_len(nullptr), 0U);
  EXPECT_EQ(MeetingFfi_started_at(nullptr), 0);
  EXPECT_EQ(take(MeetingFfi_title(nullptr)), "");

  CoreString* text = CoreString_new_with_str(str("once"));
  CoreString_free(text);
  CoreString_free(text);

  Vec_CoreString* list = Vec_CoreString_new();
  Vec_CoreString_push(list, CoreString_new_with_str(str("element")));
  CoreString_free(const_cast<CoreString*>(Vec_CoreString_get(list, 0)));
  Vec_CoreString_push(list, const_cast<CoreString*>(Vec_CoreString_get(list, 0)));
  EXPECT_EQ(Vec_CoreString_len(list), 1U);
  Vec_CoreString_drop(list);
  Vec_CoreString_drop(list);

  CoreResult* refused = library_create_folder(nullptr, 0);
  // A record carrying an outcome is refused the same way, with no paths.
  SavedTracksFfi* unsaved = recording_finalize_meeting(nullptr, CoreString_new_with_str(str("a.mic.opus")),
                                                       CoreString_new_with_str(str("a.sys.opus")), false);
  const std::string written = ::testing::internal::GetCapturedStderr();

  EXPECT_FALSE(CoreResult_ok(refused));
  EXPECT_EQ(take(CoreResult_message(refused)), "invalid text handle for argument name");
  CoreResult_free(refused);
  EXPECT_FALSE(SavedTracksFfi_ok(unsaved));
  EXPECT_EQ(take(SavedTracksFfi_message(unsaved)), "invalid text handle for argument meeting_id");
  EXPECT_EQ(take(SavedTracksFfi_mic_path(unsaved)), "");
  EXPECT_EQ(take(SavedTracksFfi_sys_path(unsaved)), "");
  SavedTracksFfi_free(unsaved);
  for (std::string_view line : {"minutari: CoreString_free: null handle",
                                "minutari: MeetingFfi_title: null handle",
                                "minutari: CoreString_free: not a live handle (released already, or borrowed)",
                                "minutari: Vec_CoreString_push: element is not a live handle",
                                "minutari: Vec_CoreString_drop: not a live handle (released already, or borrowed)",
                                "minutari: library_create_folder: argument name: null handle",
                                "minutari: recording_finalize_meeting: argument meeting_id: null handle"}) {
    EXPECT_NE(written.find(line), std::string::npos) << line << "\nnot in:\n" << written;
  }
}

TEST_F(FrameTest, TextsOfAnotherTypeAreNotAcceptedAsRecords) {
  CoreString* text = CoreString_new_with_str(str("not a meeting"));
  ::testing::internal::CaptureStderr();
  MeetingFfi_free(reinterpret_cast<MeetingFfi*>(text));
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("MeetingFfi_free: not a live handle"), std::string::npos) << written;
  EXPECT_EQ(take(text), "not a meeting");
}

}  // namespace
}  // namespace minutari::test
