// The meeting detail's transcript, offscreen: choosing a meeting of 2,000 segments until what is shown is
// painted, the rest written and laid out later (target 300 ms; also 5,000 and 20,000); the same until every
// row is written; a redraw while playback moves to the next row (target 2 ms),
// and a redraw that changes nothing. A redraw includes the panel's own share: the colour key and the
// playing segment.
#include "app/detail/TranscriptPanel.h"
#include "app/detail/TranscriptTextView.h"
#include "app/support/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>

namespace {

using namespace minutari::app;

QApplication& application() {
  static int argc = 1;
  static char name[] = "transcript_view_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    // The allocator settings the application starts with: a transcript built anew reuses the pages the one
    // before it freed.
    keepFreedMemoryForReuse();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *instance;
}

// Segments of a long meeting: four speakers taking turns, sentences of a dozen words.
QList<Segment> meeting(int count, const QString& meetingID = QStringLiteral("m")) {
  QList<Segment> segments;
  segments.reserve(count);
  for (int i = 0; i < count; ++i) {
    segments.append({i + 1, meetingID, i * 4000LL, i * 4000LL + 3500, QStringLiteral("Speaker %1").arg(i % 4 + 1),
                     QStringLiteral("so we move the launch to the second week of March and review it again (%1)").arg(i)});
  }
  return segments;
}

std::unique_ptr<TranscriptTextView> shownView() {
  application();
  TranscriptTextView::Hooks hooks;
  hooks.speakerColor = [](const QString& label) { return QColor(label.size() % 2 == 0 ? Qt::blue : Qt::darkGreen); };
  auto view = std::make_unique<TranscriptTextView>(std::move(hooks));
  view->resize(700, 400);
  view->show();
  return view;
}

// One redraw of the panel: its keys and the playing segment, then the view's update.
void redraw(TranscriptTextView& view, TranscriptTextView::Inputs& inputs, int64_t positionMs) {
  inputs.colorKey = transcriptColorKey(inputs.segments, {});
  const auto after = std::ranges::upper_bound(inputs.segments, positionMs, std::less<>(), &Segment::startMs);
  inputs.currentSegmentID = after == inputs.segments.begin() ? std::nullopt : std::optional(std::prev(after)->id);
  view.apply(inputs);
}

// The rows the view writes in idle steps after the first screenful: a meeting is whole long before playback
// has moved on by a row.
void writeWhole(TranscriptTextView& view) {
  while (!view.isWhole()) QCoreApplication::processEvents();
}

// Each round chooses another meeting. With `whole`, the round lasts until every row is written.
void chooseMeetings(benchmark::State& state, bool whole) {
  const auto view = shownView();
  TranscriptTextView::Inputs inputs;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    inputs.segments = meeting(static_cast<int>(state.range(0)), QString::number(++round));
    state.ResumeTiming();
    redraw(*view, inputs, 0);
    view->viewport()->repaint();
    if (whole) writeWhole(*view);
    state.PauseTiming();
    // The rest of this meeting's text is written before the next is chosen, out of the time measured.
    writeWhole(*view);
    state.ResumeTiming();
  }
  state.counters["target_ms"] = 300;
  state.counters["characters"] = view->document()->characterCount();
}

void BM_BuildAndLayout(benchmark::State& state) { chooseMeetings(state, false); }
BENCHMARK(BM_BuildAndLayout)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_BuildWhole(benchmark::State& state) { chooseMeetings(state, true); }
BENCHMARK(BM_BuildWhole)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlayingRowUpdate(benchmark::State& state) {
  const auto view = shownView();
  TranscriptTextView::Inputs inputs;
  inputs.segments = meeting(static_cast<int>(state.range(0)));
  inputs.autoScroll = true;
  redraw(*view, inputs, 0);
  writeWhole(*view);
  int64_t position = 0;
  for (auto _ : state) {
    position = (position + 4000) % (state.range(0) * 4000);
    redraw(*view, inputs, position);
  }
  state.counters["target_ms"] = 2;
  state.counters["builds"] = view->builds();
}
BENCHMARK(BM_PlayingRowUpdate)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_NoOpUpdate(benchmark::State& state) {
  const auto view = shownView();
  TranscriptTextView::Inputs inputs;
  inputs.segments = meeting(static_cast<int>(state.range(0)));
  redraw(*view, inputs, 8000);
  writeWhole(*view);
  for (auto _ : state) redraw(*view, inputs, 8000);
  state.counters["builds"] = view->builds();
}
BENCHMARK(BM_NoOpUpdate)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same no-op redraw when the model published an equal transcript in a list of its own (after a
// refresh of the segments): every row is compared.
void BM_NoOpUpdateEqualList(benchmark::State& state) {
  const auto view = shownView();
  TranscriptTextView::Inputs inputs;
  inputs.segments = meeting(static_cast<int>(state.range(0)));
  redraw(*view, inputs, 8000);
  writeWhole(*view);
  const QList<Segment> equal = meeting(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    inputs.segments = equal;
    inputs.segments.detach();
    state.ResumeTiming();
    redraw(*view, inputs, 8000);
  }
  state.counters["builds"] = view->builds();
}
BENCHMARK(BM_NoOpUpdateEqualList)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
