#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace minutari::app {

// The two links a transcript row carries: its time stamp seeks the player, its speaker name opens the
// rename sheet. Only the transcript writes and reads them; they are kept as raw texts, never as parsed
// URLs, so a label comes back exactly as it went in.
namespace TranscriptLinks {

// "minutari://seek?ms=<start>".
QString seek(int64_t ms);
// "minutari://rename?speaker=<label>", the label percent-encoded for a query; "&" is escaped as well, so a
// label holding one is not cut there when the link is read.
QString rename(const QString& speaker);

// The position of a seek link: an optional sign and decimal digits that fit 64 bits; none otherwise.
std::optional<int64_t> seekTarget(const QString& href);
// The label of a rename link; none when absent or empty.
std::optional<QString> renameTarget(const QString& href);

}  // namespace TranscriptLinks

}  // namespace minutari::app
