#!/usr/bin/env python3
"""Reads the JSON output of every benchmark program (one <program>.json per program in the folder given as the
first argument) and prints one table: each figure the issues asked for, beside its target and, where an issue
gave it, the figure measured before the work.

A figure is read from one benchmark of one program: its time ("time", in ms) or one of its counters, from the
aggregate named (median, p50, p95, ...) or else from its first run. A program that did not run, or a
benchmark it no longer has, shows as such instead of a number.
"""
import json
import operator
import re
import sys
from pathlib import Path

AT_MOST, AT_LEAST = "<=", ">="
COMPARE = {AT_MOST: operator.le, AT_LEAST: operator.ge}

# (figure, program, benchmark name (regular expression, whole name), aggregate or None, field, unit, target)
# where target is (comparison, bound) or None when the issue asked for the figure without a bound.
FIGURES = [
    ("meeting list, 200 newest, median", "db_bench", r"BM_list_recent_meetings/200", "median", "time", "ms", (AT_MOST, 20)),
    ("meeting list, all 10,000, median", "db_bench", r"BM_list_recent_meetings/-1", "median", "time", "ms", (AT_MOST, 20)),
    ("meeting list, all, app allocator, median", "db_bench", r"BM_list_recent_meetings_app_allocator/-1", "median", "time", "ms", (AT_MOST, 20)),
    ("meeting search, no match, median", "db_bench", r"search/no_match", "median", "time", "ms", (AT_MOST, 20)),
    ("meeting search, title, median", "db_bench", r"search/title_prefix", "median", "time", "ms", (AT_MOST, 20)),
    ("meeting search, common speaker, median", "db_bench", r"search/common_speaker", "median", "time", "ms", (AT_MOST, 20)),
    ("meeting search, non-ASCII, median", "db_bench", r"search/non_ascii", "median", "time", "ms", (AT_MOST, 20)),
    ("first search after a change, median", "db_bench", r"search_after_change", "median", "time", "ms", (AT_MOST, 20)),
    ("first search after a speaker rename, median", "db_bench", r"search_after_speaker_rename", "median", "time", "ms", (AT_MOST, 20)),
] + [
    (f"full-text search, {query}, {stat}", "full_text_bench", rf"search/{query}", stat, "time", "ms",
     (AT_MOST, 50) if stat == "p95" else None)
    for query in ("rare_term", "uncommon_term", "common_term", "frequent_word", "phrase", "prefix", "retried_as_phrase")
    for stat in ("p50", "p95")
] + [
    ("semantic search, 100,000 vectors, p50", "semantic_bench", r"semantic_search", "p50", "time", "ms", (AT_MOST, 150)),
    ("semantic search ÷ in-memory scan", "semantic_bench", r"ratio", None, "ratio", "x", (AT_MOST, 1.3)),
    ("semantic search, peak memory", "semantic_bench", r"ratio", None, "peak_memory_mb", "MB", None),
    ("backfill, 25,000 segments", "backfill_bench", r"backfill/25000", None, "segments_per_second", "/s", None),
    ("backfill, 100,000 segments (linear: about the same)", "backfill_bench", r"backfill/100000", None, "segments_per_second", "/s", None),
    ("Opus encode, 1 h, time ÷ opusenc", "opus_bench", r"BM_EncodeHour", None, "time_ratio_vs_opusenc", "x", (AT_MOST, 1.1)),
    ("Opus encode, 1 h, peak memory above the process", "opus_bench", r"BM_EncodeHour", None, "peak_growth_MB", "MB", (AT_MOST, 32)),
    ("Opus encode, 6 h, peak memory above the process", "opus_bench", r"BM_EncodeSixHours", None, "peak_growth_MB", "MB", (AT_MOST, 32)),
] + [
    (f"{what}, {cores} cores", "opus_bench", rf"{name}/cores:{cores}", None, field, "x", (AT_MOST, bound))
    for what, name, field, bound in (
        ("Opus decode to 16 kHz, 1 h, time ÷ opusdec", "BM_DecodeHourTo16k", "time_ratio_vs_opusdec", 0.5),
        ("Opus decode to 16 kHz, 1 h meeting's two tracks, time ÷ opusdec", "BM_DecodeMeetingTo16k", "time_ratio_vs_opusdec", 0.5),
        ("stop to done, 1 h meeting, ÷ one track's encode", "BM_StopToDoneHour", "time_ratio_vs_one_track", 1.2))
    for cores in (8, 2)
] + [
    ("microphone preparation, 1 h, one core", "dsp_bench", r"PrepareOneHourOfMicrophone", None, "realtime_factor", "x real time", (AT_LEAST, 20)),
    ("echo reduction", "dsp_bench", r"PrepareOneHourOfMicrophone", None, "echo_reduction_dB", "dB", None),
    ("clustering 2 h of windows, time", "diarize_bench", r"ClusterTwoHoursOfWindows", None, "seconds", "s", (AT_MOST, 2)),
    ("clustering 2 h of windows, peak memory", "diarize_bench", r"ClusterTwoHoursOfWindows", None, "peak_MB", "MB", (AT_MOST, 200)),
    ("transcription job overhead, 1 h, one core", "pipeline_bench", r"TranscribeOneHourMeeting/cores:1", None, "share_of_meeting_pct", "% of meeting", (AT_MOST, 2)),
    ("transcription job overhead, 1 h, 4 cores", "pipeline_bench", r"TranscribeOneHourMeeting/cores:4", None, "share_of_meeting_pct", "% of meeting", (AT_MOST, 1)),
    ("MP3 export, 1 h", "export_bench", r"BM_ExportMp3Hour", None, "export_realtime_factor", "x real time", None),
    ("MP3 encoding, time ÷ ffmpeg libmp3lame", "export_bench", r"BM_ExportMp3Hour", None, "encode_time_ratio_vs_ffmpeg", "x", (AT_MOST, 1.2)),
    ("bundle export, 1 h meeting", "bundle_bench", r"BM_BundleHour", None, "export_MB_per_s", "MB/s", None),
    ("bundle export, time ÷ zip -0", "bundle_bench", r"BM_BundleHour", None, "export_time_ratio_vs_zip", "x", None),
    ("bundle import, 1 h meeting", "bundle_bench", r"BM_BundleHour", None, "import_MB_per_s", "MB/s", None),
    ("bundle import, time ÷ unzip", "bundle_bench", r"BM_BundleHour", None, "import_time_ratio_vs_unzip", "x", None),
    ("demo library seeding, 2 processors", "demo_bench", r"BM_DemoSeeding", None, "seed_s", "s", (AT_MOST, 10)),
    ("local-model binding overhead", "local_llm_bench", r"ratio", None, "overhead_pct", "%", (AT_MOST, 5)),
    ("names from frame samples, 320 frames × 49 tiles", "video_names_bench", r"BM_Gallery320Frames49Tiles", None, "time", "ms", None),
    ("names from frame samples, worst case", "video_names_bench", r"BM_AllLabelsDistinctAndLong", None, "time", "ms", None),
    ("system audio, one 20 ms buffer", "system_audio_bench", r"BM_BufferCost", None, "time", "ms", None),
    ("system audio, frames written ÷ expected, 60 s", "system_audio_bench", r"BM_FramesWrittenOverOneMinute", None, "written_per_expected", "", None),
    ("window video 960×540, pictures dropped", "window_capture_bench", r"recordBusyWindow/960/540", None, "dropped", "", None),
    ("window video 960×540, encode median", "window_capture_bench", r"recordBusyWindow/960/540", None, "encode_median_ms", "ms", None),
    ("window video 960×540, encode p99", "window_capture_bench", r"recordBusyWindow/960/540", None, "encode_p99_ms", "ms", None),
    ("window video 960×540, CPU", "window_capture_bench", r"recordBusyWindow/960/540", None, "cpu_percent_of_one_core", "% of a core", None),
    ("window video 1920×1080, pictures dropped", "window_capture_bench", r"recordBusyWindow/1920/1080", None, "dropped", "", None),
    ("window video 1920×1080, encode median", "window_capture_bench", r"recordBusyWindow/1920/1080", None, "encode_median_ms", "ms", None),
    ("window video 1920×1080, encode p99", "window_capture_bench", r"recordBusyWindow/1920/1080", None, "encode_p99_ms", "ms", None),
    ("window video 1920×1080, CPU", "window_capture_bench", r"recordBusyWindow/1920/1080", None, "cpu_percent_of_one_core", "% of a core", None),
    ("detection poll, 50 streams", "detection_bench", r"BM_WatcherPoll50Streams", None, "time", "ms", None),
    ("detection poll ÷ bare stream listing", "detection_bench", r"BM_WatcherPoll50Streams", None, "poll_vs_listing", "x", None),
    ("/proc scan, 500 processes, settled", "detection_bench", r"BM_ProcScan500Settled", None, "time", "ms", None),
    ("/proc scan, 500 processes, first sight", "detection_bench", r"BM_ProcScan500FirstSight", None, "time", "ms", None),
    ("start to tray", "shell_bench", r"StartToTray", None, "time", "ms", (AT_MOST, 1000)),
    ("popover shown, 5,000 audio files", "shell_bench", r"PopoverShownWith5000AudioFiles", None, "time", "ms", (AT_MOST, 100)),
    ("idle resident memory", "shell_bench", r"IdleResidentMemory", None, "rss_mb", "MB", (AT_MOST, 150)),
    ("library list: 200 meetings converted + counts", "library_model_bench", r"BM_ListRefreshConvertAndCount", None, "ms", "ms", (AT_MOST, 100)),
    ("library refreshMeetings, 10,000 meetings, median", "library_search_bench", r"BM_refreshMeetings", "median", "time", "ms", (AT_MOST, 100)),
    ("library search per keystroke, mean", "library_search_bench", r"BM_runSearch_per_keystroke", "median", "mean_ms_per_keystroke", "ms", (AT_MOST, 50)),
    ("library search, slowest keystroke", "library_search_bench", r"BM_runSearch_per_keystroke", "median", "slowest_keystroke_ms", "ms", (AT_MOST, 50)),
    ("MCP search_meetings, common word, 10,000 meetings, p95", "mcp_bench", r"BM_search_meetings_common_word", "p95", "time", "ms", (AT_MOST, 100)),
    ("MCP search_meetings, rare words, 10,000 meetings, p95", "mcp_bench", r"BM_search_meetings_rare_word", "p95", "time", "ms", (AT_MOST, 100)),
    ("MCP get_transcript, 30 lines, p95", "mcp_bench", r"BM_get_transcript", "p95", "time", "ms", (AT_MOST, 100)),
    ("MCP slowest allowed search (3-letter prefixes), 10,000 meetings, p95", "mcp_bench", r"BM_search_meetings_slowest_allowed", "p95", "time", "ms", None),
    ("MCP list_meetings, 10,000 meetings with tracks, lengths kept, p50", "mcp_bench", r"BM_list_meetings", "p50", "time", "ms", (AT_MOST, 40)),
    ("MCP list_meetings, lengths kept, server processor time per call", "mcp_bench", r"BM_list_meetings", "p50", "server_cpu_ms", "ms", None),
    ("MCP list_meetings, lengths kept, a server's first call, p50", "mcp_bench", r"BM_list_meetings_first_call", "p50", "time", "ms", (AT_MOST, 40)),
    ("MCP list_meetings, no lengths kept (older library), first call, p50", "mcp_bench", r"BM_list_meetings_unkept_first_call", "p50", "time", "ms", (AT_MOST, 2000)),
    ("MCP list_meetings, MINUTARI_MCP_BEFORE's server, p50", "mcp_bench", r"BM_list_meetings_before", "p50", "time", "ms", None),
    ("MCP list_meetings, MINUTARI_MCP_BEFORE's server, first call, p50", "mcp_bench", r"BM_list_meetings_before_first_call", "p50", "time", "ms", None),
    ("MCP server resident memory after the calls", "mcp_bench", r"BM_list_meetings", "p50", "server_rss_mb", "MB", None),
    ("media import, 60 min of sound, wall", "media_import_bench", r"BM_ImportAnHourOfSound", None, "wall_s", "s", None),
    ("media import, 60 min of sound, peak memory", "media_import_bench", r"BM_ImportAnHourOfSound", None, "peak_rss_MiB", "MiB", None),
    ("media import, 10 min of 1080p video, wall", "media_import_bench", r"BM_ImportTenMinutesOf1080pVideo", None, "wall_s", "s", None),
    ("media import, 10 min of 1080p video, peak memory", "media_import_bench", r"BM_ImportTenMinutesOf1080pVideo", None, "peak_rss_MiB", "MiB", None),
    ("names from a 60 min window video, wall", "meeting_video_names_bench", r"attributeHourLongMeeting", None, "wall_s", "s", None),
    ("names from a 60 min window video, frames", "meeting_video_names_bench", r"attributeHourLongMeeting", None, "frames_per_s", "/s", None),
    ("names from a 60 min window video, peak memory", "meeting_video_names_bench", r"attributeHourLongMeeting", None, "peak_RSS_MB", "MB", None),
    ("player: time to playable, uncached", "meeting_player_bench", r"BM_TimeToPlayable/0", None, "time", "ms", (AT_MOST, 200)),
    ("player: time to playable, cached", "meeting_player_bench", r"BM_TimeToPlayable/1", None, "time", "ms", None),
    ("player: waveform row, 1,000 px, 5,000 segments", "meeting_player_bench", r"BM_WaveformRow/1", None, "time", "ms", None),
    ("player: seek to audible", "meeting_player_bench", r"BM_SeekToAudible", None, "time", "ms", None),
    ("settings window shown", "settings_window_bench", r"BM_ShowSettingsWindow", None, "show_ms", "ms", (AT_MOST, 100)),
    ("settings download poll tick", "settings_window_bench", r"BM_PollTick", None, "tick_ms", "ms", (AT_MOST, 5)),
    ("library window: filter change to list shown, 2 cores, p50", "library_window_bench", r"BM_filter_change_to_list_shown", "p50", "time", "ms", (AT_MOST, 100)),
    ("library window: filter change to list shown, 2 cores, p95", "library_window_bench", r"BM_filter_change_to_list_shown", "p95", "time", "ms", (AT_MOST, 100)),
    ("library window: keystroke to results shown, 2 cores, p50", "library_window_bench", r"BM_keystroke_to_results_shown", "p50", "time", "ms", (AT_MOST, 50)),
    ("library window: keystroke to results shown, 2 cores, p95", "library_window_bench", r"BM_keystroke_to_results_shown", "p95", "time", "ms", (AT_MOST, 50)),
] + [
    (f"transcript: {what}, {count:,} segments", "transcript_view_bench", rf"{name}/{count}", None, "time", "ms", target)
    for name, what, bound, bounded in (("BM_BuildAndLayout", "build and show", 300, (2000, 5000, 20000)),
                                       ("BM_PlayingRowUpdate", "playing-row update", 2, (2000,)),
                                       ("BM_NoOpUpdate", "no-op update", None, ()))
    for count in (2000, 5000, 20000)
    for target in [(AT_MOST, bound) if count in bounded else None]
] + [
    ("transcript: every row written, 20,000 segments", "transcript_view_bench", r"BM_BuildWhole/20000", None, "time", "ms",
     None),
] + [
    (f"recognition, {label}, {cores} cores, {what}", "whisper_speed_bench", rf"Recognise/{variant}/cores:{cores}", None,
     field, unit, None)
    for variant, label in (("large-v3-turbo-q5_0", "turbo int8"), ("large-v3-turbo-q8_0", "turbo float32"),
                           ("large-v3-q5_0", "large-v3 int8"), ("large-v3", "large-v3 float32"))
    for cores in (8, 2)
    for what, field, unit in (("speed", "speed_x", "x real time"), ("one-hour meeting", "hour_min", "min"),
                              ("peak memory", "peak_MB", "MB"))
] + [
    (f"recognition ÷ whisper.cpp, {label}, {cores} cores, {what}", "whisper_speed_bench",
     rf"Recognise/{variant}/cores:{cores}", None, field, "x",
     (AT_MOST, 1.0) if variant == "large-v3-turbo-q5_0" and cores == 8 else None)
    for variant, label in (("large-v3-turbo-q5_0", "turbo int8"), ("large-v3-turbo-q8_0", "turbo float32"),
                           ("large-v3-q5_0", "large-v3 int8"), ("large-v3", "large-v3 float32"))
    for cores in (8, 2)
    for what, field in (("encoder per window", "encoder_vs_whisper_cpp"), ("decoder per token", "token_vs_whisper_cpp"))
] + [
    (f"recognition, turbo int8, our decoder, {cores} cores, {what}", "whisper_speed_bench",
     rf"Recognise/large-v3-turbo-q5_0/cores:{cores}/decoder:own", None, field, unit, None)
    for cores in (8, 2)
    for what, field, unit in (("speed", "speed_x", "x real time"), ("one-hour meeting", "hour_min", "min"),
                              ("encoder per window", "encoder_s_per_window", "s"),
                              ("decoder step", "token_ms", "ms"))
] + [
    (f"recognition ÷ whisper.cpp, turbo int8, our decoder, {cores} cores, {what}", "whisper_speed_bench",
     rf"Recognise/large-v3-turbo-q5_0/cores:{cores}/decoder:own", None, field, "x", (AT_MOST, bound))
    for cores in (8, 2)
    for what, field, bound in (("decoder per token", "token_vs_whisper_cpp", 1.0),
                               ("whole window", "window_vs_whisper_cpp", 0.3))
] + [
    (f"recognition, turbo int8, engine's decoder, {cores} cores, {what}", "whisper_speed_bench",
     rf"Recognise/large-v3-turbo-q5_0/cores:{cores}", None, field, unit, None)
    for cores in (8, 2)
    for what, field, unit in (("encoder per window", "encoder_s_per_window", "s"), ("decoder step", "token_ms", "ms"))
] + [
    (f"recognition beside {cores} busy loops, turbo int8, {cores} cores, {what}", "whisper_speed_bench",
     rf"UnderLoad/large-v3-turbo-q5_0/cores:{cores}", None, field, "x", target)
    for cores in (8, 2)
    for what, field, target in (("time ÷ quiet", "time_vs_quiet", (AT_MOST, 3)),
                                ("processor time ÷ quiet", "cpu_vs_quiet", None))
] + [
    (f"call stand-in beside recognition{during}, turbo int8, {cores} cores, {what}", "whisper_speed_bench",
     rf"{name}/large-v3-turbo-q5_0/cores:{cores}", None, field, unit, target)
    for name, during in (("CallBeside", ""), ("CallBesideRecording", " while recording"))
    for cores in (8, 2)
    for what, field, unit, target in (("wake-up p99 without", "p99_late_ms_without", "ms", None),
                                      ("wake-up p99 added", "p99_added_ms", "ms", (AT_MOST, 2)),
                                      ("missed periods without", "missed_pct_without", "%", None),
                                      ("missed periods with", "missed_pct_with", "%", (AT_MOST, 0.5)))
] + [
    (f"call stand-in beside {cores} idle threads {doing} (reference), {cores} cores, {what}", "whisper_speed_bench",
     rf"CallBesideReference/{kind}/cores:{cores}", None, field, unit, None)
    for kind, doing in (("spin", "spinning"), ("memory", "moving memory"))
    for cores in (8, 2)
    for what, field, unit in (("wake-up p99 added", "p99_added_ms", "ms"), ("missed periods with", "missed_pct_with", "%"))
]

# Figures measured before the work that was to improve them, in the figure's unit.
BEFORE = {
    "meeting list, all 10,000, median": 55,
    "first search after a change, median": 183,
    "full-text search, frequent_word, p50": 209,
    "semantic search, 100,000 vectors, p50": 58,
    "semantic search ÷ in-memory scan": 3.1,
    "player: time to playable, uncached": 4708,
    "transcription job overhead, 1 h, 4 cores": 4.34,
}
assert set(BEFORE) <= {figure[0] for figure in FIGURES}, "a figure measured before that is not in the table"

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(folder):
    runs = {}
    for path in Path(folder).glob("*.json"):
        try:
            runs[path.stem] = json.loads(path.read_text())["benchmarks"]
        except (ValueError, KeyError):
            runs[path.stem] = []
    return runs


# What the library appends to a benchmark's name for its run settings: "/repeats:9", "/real_time", ...
RUN_SETTINGS = re.compile(r"/(iterations|repeats|min_time|min_warmup_time|threads):[\d.]+s?|/(real_time|manual_time|process_time)")


def find(benchmarks, pattern, aggregate):
    matching = [b for b in benchmarks if re.fullmatch(pattern, RUN_SETTINGS.sub("", b.get("run_name", b["name"])))]
    if aggregate:
        named = [b for b in matching if b.get("aggregate_name") == aggregate]
        if named:
            return named[0]
    runs = [b for b in matching if b.get("run_type", "iteration") == "iteration"]
    return (runs or matching or [None])[0]


def value_of(benchmark, field):
    if field == "time":
        return benchmark["real_time"] * TO_MS[benchmark.get("time_unit", "ns")]
    return benchmark.get(field)


def shown(value, unit):
    return f"{value:.3g} {unit}".strip() if abs(value) < 1000 else f"{value:,.0f} {unit}".strip()


def row(runs, figure, program, pattern, aggregate, field, unit, target):
    target_text = f"{target[0]} {target[1]:g} {unit}".strip() if target else "—"
    before_text = shown(BEFORE[figure], unit) if figure in BEFORE else ""
    if program not in runs:
        return figure, "not run", before_text, target_text, ""
    benchmark = find(runs[program], pattern, aggregate)
    value = value_of(benchmark, field) if benchmark else None
    if value is None:
        return figure, "not found", before_text, target_text, ""
    verdict = ("met" if COMPARE[target[0]](value, target[1]) else "MISSED") if target else ""
    return figure, shown(value, unit), before_text, target_text, verdict


def main(folder):
    runs = load(folder)
    rows = [("figure", "measured", "before", "target", "")] + [row(runs, *figure) for figure in FIGURES]
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    print("\n== every figure beside its target and the figure measured before the work")
    for index, cells in enumerate(rows):
        print("  ".join(cell.ljust(width) for cell, width in zip(cells, widths)).rstrip())
        if index == 0:
            print("  ".join("-" * width for width in widths))
    met = sum(1 for r in rows[1:] if r[4] == "met")
    missed = sum(1 for r in rows[1:] if r[4] == "MISSED")
    unmeasured = sum(1 for r in rows[1:] if r[1] in ("not run", "not found"))
    targets = sum(1 for figure in FIGURES if figure[6])
    print(f"\n{met} of {targets} targets met, {missed} missed; {unmeasured} figures not measured.")


if __name__ == "__main__":
    main(sys.argv[1])
